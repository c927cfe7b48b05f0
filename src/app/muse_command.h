#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace orvel {

// The command line that starts Muse on a score: the quoted Muse path, the
// switches of the chosen options in table order, the quoted score path.
std::string MuseCommandLine(const std::string& musePath, std::uint32_t options, const std::string& scorePath);

// How Muse is started without a shell: the program and its arguments, the
// same parts as the command line. Muse is a Windows program: on other
// systems a path ending in ".exe" runs through Wine, and the score is handed
// over as a Windows path on Wine's Z: drive. Wine builds the Windows command
// line from the arguments again (quoting those with blanks), so Muse's own
// parsing of it gives back exactly these arguments.
struct TMuseLaunch {
    QString program;
    QStringList arguments;
    // LC_ALL for Muse's process alone; empty: Muse gets the environment as it is.
    QString locale;
    // Why nothing can be started, as the end of a sentence; empty when it can.
    QString problem;
};
// wine: the Wine program (empty when there is none); japaneseLocale: an
// installed Japanese UTF-8 locale (empty when there is none). Muse is an
// ANSI program that reads its command line in code page 932: under Wine
// that is the code page of a Japanese locale, so Muse starts in one when it
// exists; without one, only a command line of ASCII characters arrives
// intact, and any other is not started.
TMuseLaunch MuseLaunchFor(const QString& musePath, std::uint32_t options, const QString& scorePath, const QString& wine,
                          const QString& japaneseLocale);

// "/home/u/tune.mus" -> "Z:\home\u\tune.mus", as Wine maps the root.
QString WineWindowsPath(const QString& path);

// Wine as Debian installs it: "wine" on PATH, else "wine64"; empty when
// there is neither.
QString FindWine();

// Whether path is a 32-bit x86 Windows program (a PE file for the i386
// machine), which a Wine without its 32-bit part cannot run.
bool IsWindows32BitProgram(const QString& path);

// Why Wine, or the loader, refused to start Muse, from what they wrote to
// its output so far: a 32-bit Muse on a Wine without wine32 (what to
// install), a missing DLL, a program that cannot be found or is no Windows
// program; empty while nothing says so. Debian's wine32 hint, which Wine
// prints at every start, counts only for a 32-bit Muse.
QString WineRefusal(const QByteArray& output, bool windows32Bit);

// The first line of output that says something of Muse's own, past Wine's
// chatter about what it does not do and about the missing display, and past
// Debian's wine32 hint; at most 300 characters, empty when there is none.
QString FirstErrorLine(const QByteArray& output);

// The name of an installed Japanese UTF-8 locale (as the C library finds
// it, LOCPATH included), or empty.
QString JapaneseUtf8Locale();

} // namespace orvel
