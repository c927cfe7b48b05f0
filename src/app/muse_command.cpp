#include "app/muse_command.h"

#include "app/muse_switches.h"

#include <QFileInfo>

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

TMuseLaunch MuseLaunchFor(const QString& musePath, std::uint32_t options, const QString& scorePath,
                          const QString& wine)
{
    QStringList switches;
    for (std::size_t i = 0; i < MuseOptionTable.size(); ++i)
        if ((options >> i) & 1u)
            switches << QString::fromLatin1(MuseOptionTable[i].switchText.data(),
                                            static_cast<qsizetype>(MuseOptionTable[i].switchText.size()));
#ifndef Q_OS_WIN
    if (musePath.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        if (wine.isEmpty())
            return {};
        return {wine, QStringList{musePath} + switches + QStringList{WineWindowsPath(scorePath)}};
    }
#else
    Q_UNUSED(wine);
#endif
    return {musePath, switches + QStringList{scorePath}};
}

} // namespace orvel
