/*
 * Checks how a score is handed to the player program and how a failed start is explained. The
 * launch tests give paths, an option mask, Wine's path and a locale, and expect either a program
 * with its arguments or a problem text. The header test builds small files in a temporary
 * directory to tell 32-bit Windows programs from others. That same distinction is an input to
 * WineRefusal, which, beside FirstErrorLine, is fed both captured and handwritten Wine output.
 */
#include "app/muse_command.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace orvel {
namespace {

TEST(MuseCommand, CommandLineQuotesBothPaths)
{
    // The mask 33 is 1 + 32, bits 0 and 5, which select the first and sixth of the ten switches:
    // *a and *p.
    EXPECT_EQ(MuseCommandLine("C:\\Program Files\\Muse\\muse.exe", 33, "C:\\Music\\mus\\tune\\tune.mus"),
              "\"C:\\Program Files\\Muse\\muse.exe\" *a *p \"C:\\Music\\mus\\tune\\tune.mus\"");
    // 1023 sets the ten low bits, so the switches come out in bit order; 4096 is bit 12, which has
    // no switch and adds nothing. Paths without blanks are quoted as well.
    EXPECT_EQ(MuseCommandLine("m.exe", 1023 | 4096, "t.mus"), "\"m.exe\" *a *e *f *i *m *p *r *s *t *x \"t.mus\"");
}

TEST(MuseCommand, LaunchThroughWineInAJapaneseLocale)
{
    const QString wine = "/usr/bin/wine";
    const QString exe = "/home/u/.wine/drive_c/Program Files/Muse/muse.exe";
    struct Case {
        const char* what;
        QString muse;
        QString score;
        QString wine;
        QString locale;
        QString program; // empty: nothing is started
        // One list element per argument, so a path with blanks needs no quotes: /m/a b/tune.mus
        // arrives as Z:\m\a b\tune.mus.
        QStringList arguments;
        QString childLocale;
    };
    const QString kyoku = QString::fromUtf8("/m/\xE6\x9B\xB2/tune.mus"); // a kanji folder
    // Non-ASCII characters in either path need a Japanese locale when the program goes through
    // Wine. The muse.EXE row also shows that the extension's case does not matter, as a native
    // player would have been started.
    const Case cases[] = {
        {"ASCII, Japanese locale",
         exe,
         "/m/a b/tune.mus",
         wine,
         "ja_JP.UTF-8",
         wine,
         {exe, "*a", "*p", "Z:\\m\\a b\\tune.mus"},
         "ja_JP.UTF-8"},
        {"ASCII, no Japanese locale", exe, "/m/tune.mus", wine, "", wine, {exe, "*a", "*p", "Z:\\m\\tune.mus"}, ""},
        {"kanji, Japanese locale",
         exe,
         kyoku,
         wine,
         "ja_JP.utf8",
         wine,
         {exe, "*a", "*p", QString::fromUtf8("Z:\\m\\\xE6\x9B\xB2\\tune.mus")},
         "ja_JP.utf8"},
        {"kanji, no Japanese locale", exe, kyoku, wine, "", "", {}, ""},
        {"kanji in Muse's own path", QString::fromUtf8("/\xE6\x9B\xB2/muse.EXE"), "/m/t.mus", wine, "", "", {}, ""},
        {"no Wine", exe, "/m/t.mus", "", "ja_JP.UTF-8", "", {}, ""},
        // A native player is started as it is, whatever its path holds.
        {"native player", "/usr/bin/player", kyoku, "", "", "/usr/bin/player", {"*a", "*p", kyoku}, ""},
    };
    for (const Case& c : cases) {
        const TMuseLaunch launch = MuseLaunchFor(c.muse, 33, c.score, c.wine, c.locale);
        EXPECT_EQ(launch.program, c.program) << c.what;
        EXPECT_EQ(launch.arguments, c.arguments) << c.what;
        EXPECT_EQ(launch.locale, c.childLocale) << c.what;
        // A launch has either a program or a problem, never both and never neither.
        EXPECT_EQ(launch.problem.isEmpty(), !c.program.isEmpty()) << c.what;
    }
    EXPECT_EQ(MuseLaunchFor(exe, 0, "/m/t.mus", "", "").problem, "Muse needs Wine, which is not installed");
    EXPECT_TRUE(MuseLaunchFor(exe, 0, kyoku, wine, "").problem.contains("ja_JP.UTF-8"));
}

// A PE file's start: the MZ header pointing at the PE header at peAt, and
// the machine there.
std::string PeHead(std::uint32_t peAt, std::uint16_t machine)
{
    // Room for the 4-byte signature and the 20-byte file header after it. peAt must be at least
    // 0x40, or the two headers would overlap.
    std::string head(peAt + 24, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        head[0x3C + i] = static_cast<char>(peAt >> (8 * i));
    // The length is given because the literal holds NULs: without it the string would end after
    // "PE", and replacing four bytes by two would shift the rest.
    head.replace(peAt, 4, std::string("PE\0\0", 4));
    // Low byte first, as PE files store numbers: 0x014C becomes 4C 01.
    head[peAt + 4] = static_cast<char>(machine & 0xFF);
    head[peAt + 5] = static_cast<char>(machine >> 8);
    return head;
}

TEST(MuseCommand, ThirtyTwoBitProgramsAreToldFromTheirHeader)
{
    QTemporaryDir dir;
    // The file cut at 0x84 ends right after the signature at 0x80 to 0x83, so it has no machine
    // field and counts as not 32-bit.
    const struct {
        const char* what;
        std::string bytes;
        bool windows32Bit;
    } cases[] = {
        {"i386", PeHead(0x80, 0x014C), true},
        {"x86-64", PeHead(0x80, 0x8664), false},
        {"PE header right after the MZ header", PeHead(0x40, 0x014C), true},
        {"PE header pointer past the end", PeHead(0x80, 0x014C).substr(0, 0x84), false},
        {"no PE signature", "MZ" + std::string(0x100, '\0'), false},
        {"a shell script", "#!/bin/sh\nexit 0\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        // The row's name is also the file name, so it must not contain a slash.
        const QString path = dir.filePath(c.what);
        std::ofstream(path.toStdString(), std::ios::binary) << c.bytes;
        EXPECT_EQ(IsWindows32BitProgram(path), c.windows32Bit) << c.what;
    }
    EXPECT_FALSE(IsWindows32BitProgram(dir.filePath("none")));
}

// What Wine 8.0 as Debian 12 ships it wrote when it could not start a
// program, captured from real runs.
QByteArray WineOutput(const char* name)
{
    std::ifstream in(std::string(ORVEL_FIXTURES_DIR) + "/wine/" + name, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(MuseCommand, WhatWineSaysOfAStartAndOfAnEnd)
{
    const QString wine32 = "Wine cannot run 32-bit programs here; it needs wine32 (sudo dpkg --add-architecture i386 "
                           "&& sudo apt update && sudo apt install wine32:i386)";
    // As Wine writes it, without its thread and channel.
    const QString missingDll = R"(Library nosuchlib.dll (which is needed by L"Z:\\tmp\\wcap\\needsdll.exe") not found)";
    const struct {
        const char* what;
        QByteArray output;
        // Decides whether the wine32 hint in the output counts; for a 64-bit program it is passed
        // over in favour of another reason.
        bool windows32Bit;
        QString refusal;   // Wine or the loader would not start it
        QString firstLine; // what a Muse that ended with an error says
    } cases[] = {
        {"32-bit Muse without wine32", WineOutput("wine32-missing.stderr"), true, wine32,
         R"(failed to load L"\\??\\C:\\windows\\syswow64\\ntdll.dll" error c0000135)"},
        // Said as soon as the hint comes, before Wine gives up.
        {"32-bit Muse, the hint alone", WineOutput("wine32-missing.stderr").left(56), true, wine32, ""},
        // The hint comes at every start: a 64-bit program fails for its own reason.
        {"missing DLL", WineOutput("missing-dll.stderr"), false, missingDll, missingDll},
        {"a 64-bit program that started", WineOutput("started.stderr"), false, "", ""},
        {"a file Wine cannot find", "wine: cannot find L\"C:\\\\windows\\\\system32\\\\muse.exe\"\n", false,
         "wine: cannot find L\"C:\\\\windows\\\\system32\\\\muse.exe\"",
         "wine: cannot find L\"C:\\\\windows\\\\system32\\\\muse.exe\""},
        {"not a program", "wine: Bad EXE format for Z:\\tmp\\muse.exe.\n", false,
         "wine: Bad EXE format for Z:\\tmp\\muse.exe.", "wine: Bad EXE format for Z:\\tmp\\muse.exe."},
        {"start.exe's word", "ShellExecuteEx failed: File not found.\n", false,
         "ShellExecuteEx failed: File not found.", "ShellExecuteEx failed: File not found."},
        {"a line of Muse's own", "fixme:heap:x\n\n  cannot open the MIDI device  \nmore\n", false, "",
         "cannot open the MIDI device"},
        {"nothing written", "", false, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WineRefusal(c.output, c.windows32Bit).toStdString(), c.refusal.toStdString()) << c.what;
        EXPECT_EQ(FirstErrorLine(c.output).toStdString(), c.firstLine.toStdString()) << c.what;
    }
    // One line of 1000 characters is cut to 300.
    EXPECT_EQ(FirstErrorLine(QByteArray(1000, 'x')).size(), 300);
}

} // namespace
} // namespace orvel
