#include "app/muse_command.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(MuseCommand, CommandLineQuotesBothPaths)
{
    EXPECT_EQ(MuseCommandLine("C:\\Program Files\\Muse\\muse.exe", 33, "C:\\Music\\mus\\tune\\tune.mus"),
              "\"C:\\Program Files\\Muse\\muse.exe\" *a *p \"C:\\Music\\mus\\tune\\tune.mus\"");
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
        QStringList arguments;
        QString childLocale;
    };
    const QString kyoku = QString::fromUtf8("/m/\xE6\x9B\xB2/tune.mus"); // a kanji folder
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
        EXPECT_EQ(launch.problem.isEmpty(), !c.program.isEmpty()) << c.what;
    }
    EXPECT_EQ(MuseLaunchFor(exe, 0, "/m/t.mus", "", "").problem, "Muse needs Wine, which is not installed");
    EXPECT_TRUE(MuseLaunchFor(exe, 0, kyoku, wine, "").problem.contains("ja_JP.UTF-8"));
}

} // namespace
} // namespace orvel
