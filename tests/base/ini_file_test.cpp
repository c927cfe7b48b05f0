#include "base/ini_file.h"

#include "support/core_test_support.h"
#include "base/orvel_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

namespace orvel {
namespace {

TEST(IniFile, MissingFileGivesDefaultsAndIsCreatedOnUpdate)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("PlayerForm", "Width", 800), 800);
    EXPECT_EQ(ini.ReadString("orvelplayer", "DataDir", "none"), "none");
    ini.WriteInteger("PlayerForm", "Left", -5);
    ini.WriteString("orvelplayer", "DataDir", "/data/muse, \"mine\"/");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "[PlayerForm]\nLeft=-5\n\n\n[orvelplayer]\nDataDir=/data/muse, \"mine\"/\n");

    const TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("PlayerForm", "Left", 0), -5);
    EXPECT_EQ(again.ReadString("orvelplayer", "DataDir", ""), "/data/muse, \"mine\"/");
}

TEST(IniFile, IntegersMustBeDecimal)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    std::ofstream(path) << "[S]\na=12\nb=-7\nc=abc\nd=12abc\ne=0x10\nf=\ng=99999999999\nh=+3\ni=1023\n";
    const TIniFile ini(path);
    struct Case {
        const char* key;
        int value;
    };
    for (const Case& c : {Case{"a", 12}, Case{"b", -7}, Case{"c", 75}, Case{"d", 75}, Case{"e", 75}, Case{"f", 75},
                          Case{"g", 75}, Case{"h", 3}, Case{"i", 1023}, Case{"missing", 75}})
        EXPECT_EQ(ini.ReadInteger("S", c.key, 75), c.value) << c.key;
}

TEST(IniFile, KeepsWhatItDoesNotKnow)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    std::ofstream(path) << "; a comment\n[Other]\nkeep=1\n[PlayerForm]\nWidth=640\nMine=x\n";
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("playerform", "width", 0), 640); // names ignore case, as on Windows
    ini.WriteInteger("PlayerForm", "Width", 900);
    ini.WriteInteger("Muse", "MuseOptions", 33);
    ini.UpdateFile();
    const std::string expected =
        "; a comment\n\n\n[Other]\nkeep=1\n\n\n[PlayerForm]\nWidth=900\nMine=x\n\n\n[Muse]\nMuseOptions=33\n";
    EXPECT_EQ(ReadFile(path), expected);
    // Saving again changes nothing: no blank lines pile up between sections.
    TIniFile(path).UpdateFile();
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(IniFile, UnwritableFileReportsItsPath)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("missing/orvelplayer.ini").toStdString();
    TIniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const TOrvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + path + "\"");
    }
}

TEST(IniFile, FileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be: it is there, but cannot be read
    // (permissions cannot be shown here: the tests may run as root).
    QTemporaryDir dir;
    const std::string path = dir.filePath("orvelplayer.ini").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadFailed());
    EXPECT_EQ(ini.ReadErrorMessage(), "Unable to read the settings file \"" + path +
                                          "\"; its settings are not used this time and it is left as it is");
    EXPECT_EQ(ini.ReadInteger("PlayerForm", "Width", 800), 800);
    ini.WriteInteger("PlayerForm", "Width", 640);
    EXPECT_FALSE(ini.UpdateFile());

    // Not later in the same run either, even once it could be read: the
    // values this run holds came from the defaults.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(path)));
    std::ofstream(path) << "[Other]\nkeep=1\n";
    TIniFile later(path);
    EXPECT_FALSE(later.ReadFailed());
    later.WriteInteger("PlayerForm", "Width", 640);
    EXPECT_FALSE(later.UpdateFile());
    EXPECT_EQ(ReadFile(path), "[Other]\nkeep=1\n");

    // A file that is simply missing is no read failure.
    EXPECT_FALSE(TIniFile(dir.filePath("other.ini").toStdString()).ReadFailed());
}

} // namespace
} // namespace orvel
