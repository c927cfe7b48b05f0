/*
 * Puts together what starts Muse from its path, a bit mask of options and a score path, and reads
 * what Wine printed to tell why a start failed. MuseLaunchFor is handed the Wine program and the
 * locale, the kind of values FindWine and JapaneseUtf8Locale return, and searches for neither
 * itself. WineRefusal looks for known signs of a start given up, while FirstErrorLine takes the
 * first line that is not known chatter; a line either of them quotes goes through WordsOf. The
 * functions share no changing state.
 */
#include "app/muse_command.h"

#include "app/muse_switches.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <locale.h>

namespace orvel {

namespace {

// The context of Muse's translations.
struct TMuseText {
    Q_DECLARE_TR_FUNCTIONS(TMuseText)
};

} // namespace

std::string MuseCommandLine(const std::string& musePath, std::uint32_t options, const std::string& scorePath)
{
    std::string line = '"' + musePath + '"';
    // Bit i picks row i of the table: options 33 has bits 0 and 5 set and adds *a and *p. Bits
    // past the last row are ignored.
    for (int i = 0; i < static_cast<int>(MuseOptionTable.size()); ++i)
        if ((options >> i) & 1u) {
            line += ' ';
            line += MuseSwitch(i);
        }
    line += " \"" + scorePath + '"';
    return line;
}

QString WineWindowsPath(const QString& path)
{
    // Z: stands for the root, so a relative path is first made absolute against the current
    // directory.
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
    for (int i = 0; i < static_cast<int>(MuseOptionTable.size()); ++i)
        if ((options >> i) & 1u) {
            const std::string_view museSwitch = MuseSwitch(i);
            switches << QString::fromLatin1(museSwitch.data(), static_cast<qsizetype>(museSwitch.size()));
        }
#ifndef Q_OS_WIN
    // The path's ending alone decides: a Muse path that ends in anything else is started directly
    // on these systems too.
    if (musePath.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        TMuseLaunch launch;
        if (wine.isEmpty()) {
            launch.problem = TMuseText::tr("Muse needs Wine, which is not installed");
            return launch;
        }
        launch.program = wine;
        // Wine itself finds the program by its Unix path, but the score's path is read by Muse,
        // which needs it in Windows form.
        launch.arguments = QStringList{musePath} + switches + QStringList{WineWindowsPath(scorePath)};
        launch.locale = japaneseLocale;
        // The arguments hold both paths, so a non-ASCII folder above Muse counts as much as one in
        // the score's path. The program is cleared as well, so that a launch with a problem has
        // nothing to start.
        if (launch.locale.isEmpty() && !std::all_of(launch.arguments.begin(), launch.arguments.end(), IsAscii)) {
            launch.program.clear();
            launch.arguments.clear();
            launch.problem = TMuseText::tr(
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

bool IsWindows32BitProgram(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The headers are looked for in this first piece alone; a PE header that lies beyond it gives
    // false.
    const QByteArray head = file.read(4096);
    // The step through unsigned char keeps a byte of 0x80 or more from turning negative and
    // filling the upper bits when widened.
    const auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
    // The size test has to come before the offset is read, which takes the bytes 0x3C to 0x3F.
    if (head.size() < 0x40 || !head.startsWith("MZ"))
        return false;
    // The offset of the PE header is stored with its lowest byte first: 80 00 00 00 gives 128.
    const qsizetype pe = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
    // Six bytes must follow the offset, four of signature and two of machine type, so the read of
    // pe + 5 below stays inside head.
    if (pe < 0x40 || pe > head.size() - 6 || head.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return false;
    return (byte(pe + 4) | byte(pe + 5) << 8) == 0x014C; // IMAGE_FILE_MACHINE_I386
}

namespace {

// A line as Wine writes it, without "0108:err:module:import_dll " before it.
QString WordsOf(const QByteArray& raw)
{
    static const QRegularExpression wineDebugPrefix(QStringLiteral("^[0-9a-f]{4}:[a-z]+:[a-z0-9_]+:[A-Za-z0-9_]+ "));
    // Trimming comes before the removal because the pattern is anchored at the start of the line.
    // The cut to 300 comes last, so the prefix does not use up part of it.
    return QString::fromUtf8(raw).trimmed().remove(wineDebugPrefix).left(300);
}

} // namespace

QString WineRefusal(const QByteArray& output, bool windows32Bit)
{
    // A 64-bit-only Wine fails a 32-bit program in its WoW64 loader; Debian's
    // wine script says beforehand that wine32 is missing.
    if (windows32Bit && (output.contains("load_wow64_ntdll") || output.contains("wine32 is missing")))
        return TMuseText::tr("Wine cannot run 32-bit programs here; it needs wine32 (sudo dpkg --add-architecture "
                             "i386 && sudo apt update && sudo apt install wine32:i386)");
    // The loader's own words when it gives up: a DLL not there, a file not
    // found or not a program, and the start of a program that failed.
    static const char* const refusals[] = {
        "err:module:import_dll", "err:module:load_wow64_ntdll", "wine: cannot find",     "wine: could not load",
        "wine: Bad EXE format",  "ShellExecuteEx failed",       "wine: failed to start", "wine: could not exec"};
    // The raw line is searched, as WordsOf removes the "err:module:" part that some of these texts
    // contain. The first matching line of the output wins, whatever its place in the list.
    for (const QByteArray& raw : output.split('\n'))
        if (std::any_of(std::begin(refusals), std::end(refusals), [&](const char* r) { return raw.contains(r); }))
            return WordsOf(raw);
    return {};
}

QString FirstErrorLine(const QByteArray& output)
{
    // What Wine writes at every start, whatever becomes of the program.
    static const char* const chatter[] = {
        "fixme:", "err:winediag:nodrv_", "err:systray:", "err:ole:", "wine: configuration in",
        "wine: created the configuration directory", "in experimental wow64 mode",
        "wine: failed to open L\"C:\\windows\\syswow64\\rundll32.exe\"",
        // Debian's wine32 hint.
        "it looks like wine32 is missing", "multiarch needs to be enabled", "execute \"dpkg --add-architecture",
        "apt-get install wine32", "as root, please execute"};
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = WordsOf(raw);
        if (line.isEmpty() || std::any_of(std::begin(chatter), std::end(chatter), [&](const char* c) {
                return QString::fromUtf8(raw).contains(QLatin1String(c));
            }))
            continue;
        return line;
    }
    return {};
}

QString JapaneseUtf8Locale()
{
    // Both spellings, as the C library normalises only some of them.
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
        // newlocale tests a name without changing the locale this process runs in. The probe is
        // freed at once, since only the name is wanted.
        if (const locale_t probe = newlocale(LC_ALL_MASK, name, locale_t{}); probe != locale_t{}) {
            freelocale(probe);
            return QString::fromLatin1(name);
        }
    }
    return {};
}

} // namespace orvel
