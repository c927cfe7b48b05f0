#include "app/player_settings.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <vector>

namespace orvel {
namespace {

TEST(PlayerSettings, WholeFileRoundTripsByteForByte)
{
    // Every setting, among sections and keys the program does not know,
    // a comment and values that need no quoting.
    const std::string file = "; kept\n\n\n[Other]\nkeep=1\n\n\n"
                             "[PlayerForm]\nHeight=500\nLeft=-8\nTop=30\nWidth=700\nWindowState=2\n"
                             "HeaderWidth0=1\nHeaderWidth1=2\nHeaderWidth2=3\nHeaderWidth3=4\nHeaderWidth4=5\n"
                             "HeaderWidth5=6\nHeaderWidth6=7\nHeaderWidth7=8\nHeaderWidth8=9\nHeaderWidth9=10\n"
                             "VerticalPosition=150\nHorizontalPosition=180\nSelectedFileName=a, \"b\".lzh\n"
                             "Mine=x\nSortColumn=5\nSortOrder=2\n\n\n"
                             "[orvelplayer]\nDataDir=/data/muse/\n\n\n"
                             "[Muse]\nMusePath=/w/muse.exe\nMuseOptions=4129\n\n\n"
                             "[Site]\nCatalogueBaseUrl=https://example.jp/\nRankingBaseUrl=http://r.example.jp/x/\n\n\n"
                             "[DownloadLzhDialog]\nLeft=5\nTop=6\n\n\n"
                             "[Network]\nStallSeconds=12\n";
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    std::ofstream(path, std::ios::binary) << file;

    TPlayerSettings settings;
    ReadPlayerSettings(TIniFile(path), settings);
    EXPECT_EQ(settings.height, 500);
    EXPECT_EQ(settings.left, -8);
    EXPECT_EQ(settings.windowState, 2);
    EXPECT_EQ(settings.headerWidths[9], 10);
    EXPECT_EQ(settings.selectedFileName, "a, \"b\".lzh");
    // 4129 is 4096 + 32 + 1: a bit beyond the ten Muse switches is kept too.
    EXPECT_EQ(settings.museOptions, 4129);
    EXPECT_EQ(settings.rankingBaseUrl, "http://r.example.jp/x/");
    EXPECT_EQ(settings.sortColumn, 5);
    EXPECT_EQ(settings.sortOrder, 2);

    // Written from scratch, every value comes back as it was.
    TIniFile ini(path);
    // Compared with defaults rather than with what was read, so a value that differs from its
    // default is written out anew and its formatting is tested.
    WritePlayerSettings(ini, settings, TPlayerSettings(), true);
    ASSERT_TRUE(ini.UpdateFile());
    // A comparison of bytes, so the comment, the blank lines, [Other] and Mine=x must come through
    // untouched, in their old places.
    EXPECT_EQ(ReadFile(path), file);
}

TEST(PlayerSettings, TheWindowsOwnAreWrittenAsItHasThemTheProgramsOwnStayAsWritten)
{
    // Values as a hand or another program wrote them: not numbers, leading
    // zeros, a folder without its final "/"; the sections laid out as the
    // settings file writes them.
    const std::string file =
        "[PlayerForm]\nHeight=0500\nWidth=abc\nHeaderWidth3=x\nSortColumn=99\nSortOrder=7\n"
        "SelectedFileName=a.lzh\n\n\n[orvelplayer]\nDataDir=/data\n\n\n[Network]\nStallSeconds=0\n";
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    std::ofstream(path, std::ios::binary) << file;
    TPlayerSettings read;
    ReadPlayerSettings(TIniFile(path), read);
    EXPECT_EQ(read.height, 500);
    EXPECT_EQ(read.width, 800); // the default

    // Written again with one change: the window's settings are written as
    // the run has them (a number that could not be read as its default), the
    // program's own (the sort) stay as they were written unless changed, and
    // what the file lacked is added; the network limits are never written.
    TPlayerSettings changed = read;
    changed.selectedFileName = "b.lzh";
    TIniFile ini(path);
    WritePlayerSettings(ini, changed, read, true);
    ASSERT_TRUE(ini.UpdateFile());
    const TIniFile after(path);
    const std::pair<const char*, const char*> written[] = {
        {"Height", "500"},  {"Width", "800"},        {"HeaderWidth3", "75"},       {"SortColumn", "99"},
        {"SortOrder", "7"}, {"HeaderWidth4", "100"}, {"SelectedFileName", "b.lzh"}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(after.ReadString("PlayerForm", key, ""), value) << key;
    EXPECT_EQ(after.ReadString("orvelplayer", "DataDir", ""), "/data");
    EXPECT_FALSE(after.HasKey("orvelplayer", "Language"));
    EXPECT_EQ(after.ReadString("Network", "StallSeconds", ""), "0");
}

TEST(PlayerSettings, NetworkLimitsAreBoundedAndNamedWhenNotUsable)
{
    struct Case {
        const char* lines;
        // In the order StallSeconds, LowSpeedBytes, LowSpeedSeconds; an unusable value falls back
        // to 30, 1024 or 60.
        TNetworkLimits limits;
        std::vector<std::string> problems; // how each begins
    };
    // The second and third rows hold accepted extremes. 2147484 seconds is refused: in
    // milliseconds it is 2,147,484,000, just above the 2,147,483,647 that a 32-bit int holds. A
    // plus sign, as in +60, is refused too.
    const Case cases[] = {
        {"", {30, 1024, 60}, {}},
        {"StallSeconds=86400\nLowSpeedBytes=0\nLowSpeedSeconds=1\n", {86400, 0, 1}, {}},
        {"StallSeconds=1\nLowSpeedBytes=1073741824\nLowSpeedSeconds=86400\n", {1, 1 << 30, 86400}, {}},
        // The values that once turned the timer off, or overflowed it.
        {"StallSeconds=0\n",
         {30, 1024, 60},
         {"The setting StallSeconds=0 in orvelplayer.ini is not usable: it must be a number of seconds from 1 to "
          "86,400; 30 is used."}},
        {"StallSeconds=2147484\n", {30, 1024, 60}, {"The setting StallSeconds=2147484 in orvelplayer.ini"}},
        {"StallSeconds=99999999999\n", {30, 1024, 60}, {"The setting StallSeconds=99999999999 in orvelplayer.ini"}},
        {"StallSeconds=-5\nLowSpeedBytes=abc\nLowSpeedSeconds=+60\n",
         {30, 1024, 60},
         {"The setting StallSeconds=-5 ", "The setting LowSpeedBytes=abc ", "The setting LowSpeedSeconds=+60 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        QTemporaryDir dir;
        const std::string path = dir.filePath("orvelplayer.ini").toStdString();
        std::ofstream(path, std::ios::binary) << "[Network]\n" << c.lines;
        std::vector<std::string> problems;
        const TNetworkLimits limits = ReadNetworkLimits(TIniFile(path), problems);
        EXPECT_EQ(limits.stallSeconds, c.limits.stallSeconds);
        EXPECT_EQ(limits.lowSpeedBytes, c.limits.lowSpeedBytes);
        EXPECT_EQ(limits.lowSpeedSeconds, c.limits.lowSpeedSeconds);
        ASSERT_EQ(problems.size(), c.problems.size());
        // Compared up to the expected text's length, so a row may give only the start of a
        // message.
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].substr(0, c.problems[i].size()), c.problems[i]);
    }
}

TEST(PlayerSettings, DefaultsAndTheMinimizedWindowsState)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    std::ofstream(path) << "[PlayerForm]\nWindowState=2\nHeaderWidth3=abc\n";
    TPlayerSettings settings;
    ReadPlayerSettings(TIniFile(path), settings);
    EXPECT_EQ(settings.headerWidths, DefaultHeaderWidths); // "abc" is no number
    EXPECT_EQ(settings.verticalPosition, 200);
    EXPECT_EQ(settings.catalogueBaseUrl, "http://127.0.0.1:8642/");

    // Closed while minimized: the stored state stays.
    const TPlayerSettings read = settings;
    settings.windowState = 0;
    TIniFile ini(path);
    // windowState went from 2 to 0, a change that would otherwise be written; the final false
    // holds it back.
    WritePlayerSettings(ini, settings, read, false);
    ini.UpdateFile();
    // The fallback -1 tells a lost key from a stored state.
    EXPECT_EQ(TIniFile(path).ReadInteger("PlayerForm", "WindowState", -1), 2);
}

} // namespace
} // namespace orvel
