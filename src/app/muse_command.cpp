#include "app/muse_command.h"

#include "app/muse_switches.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <locale.h>

namespace orvel {

std::string MuseCommandLine(const std::string& musePath, std::uint32_t options, const std::string& scorePath)
{
    std::string line = '"' + musePath + '"';
    for (std::size_t i = 0; i < MuseOptionTable.size(); ++i)
        if ((options >> i) & 1u) {
            line += ' ';
            line += MuseOptionTable[i].switchText;
        }
    line += " \"" + scorePath + '"';
    return line;
}

QString WineWindowsPath(const QString& path)
{
    QString windows = QFileInfo(path).absoluteFilePath();
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + windows;
}

namespace {

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

TMuseLaunch MuseLaunchFor(const QString& musePath, std::uint32_t options, const QString& scorePath, const QString& wine,
                          const QString& japaneseLocale)
{
    QStringList switches;
    for (std::size_t i = 0; i < MuseOptionTable.size(); ++i)
        if ((options >> i) & 1u)
            switches << QString::fromLatin1(MuseOptionTable[i].switchText.data(),
                                            static_cast<qsizetype>(MuseOptionTable[i].switchText.size()));
#ifndef Q_OS_WIN
    if (musePath.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        TMuseLaunch launch;
        if (wine.isEmpty()) {
            launch.problem = QStringLiteral("Muse needs Wine, which is not installed");
            return launch;
        }
        launch.program = wine;
        launch.arguments = QStringList{musePath} + switches + QStringList{WineWindowsPath(scorePath)};
        launch.locale = japaneseLocale;
        if (launch.locale.isEmpty() && !std::all_of(launch.arguments.begin(), launch.arguments.end(), IsAscii)) {
            launch.program.clear();
            launch.arguments.clear();
            launch.problem = QStringLiteral(
                "Muse receives a path with non-ASCII characters intact only in a Japanese locale, and none is "
                "installed; generate the ja_JP.UTF-8 locale (sudo dpkg-reconfigure locales) and play it again");
        }
        return launch;
    }
#else
    Q_UNUSED(wine);
    Q_UNUSED(japaneseLocale);
#endif
    return {musePath, switches + QStringList{scorePath}, {}, {}};
}

QString FindWine()
{
    for (const char* name : {"wine", "wine64"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString JapaneseUtf8Locale()
{
    // Both spellings, as the C library normalises only some of them.
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
        if (const locale_t probe = newlocale(LC_ALL_MASK, name, locale_t{}); probe != locale_t{}) {
            freelocale(probe);
            return QString::fromLatin1(name);
        }
    }
    return {};
}

} // namespace orvel
