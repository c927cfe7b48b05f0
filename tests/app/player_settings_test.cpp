#include "app/player_settings.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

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
    EXPECT_EQ(settings.museOptions, 4129);
    EXPECT_EQ(settings.rankingBaseUrl, "http://r.example.jp/x/");
    EXPECT_EQ(settings.sortColumn, 5);
    EXPECT_EQ(settings.sortOrder, 2);
    EXPECT_EQ(settings.stallSeconds, 12);

    TIniFile ini(path);
    WritePlayerSettings(ini, settings, true);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFile(path), file);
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
    settings.windowState = 0;
    TIniFile ini(path);
    WritePlayerSettings(ini, settings, false);
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadInteger("PlayerForm", "WindowState", -1), 2);
}

} // namespace
} // namespace orvel
