#include "fetch/unlha_archive.h"

#include "support/site_reference.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = fs::path(ORVEL_FIXTURES_DIR) / "lzh";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

using Tree = std::map<std::string, std::string>;
constexpr const char* Folder = "<folder>";

// A temporary folder whose destination lies two levels down, so that a name
// climbing out of it still lands where the test can see it.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-unlha-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(Dest());
    }
    ~Scratch() { fs::remove_all(root_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& Root() const { return root_; }
    fs::path Dest() const { return root_ / "a" / "b" / "out"; }

    // Everything under the root: relative path to content, or Folder.
    Tree Contents() const
    {
        Tree tree;
        for (const auto& item : fs::recursive_directory_iterator(root_)) {
            const std::string name = fs::relative(item.path(), root_).string();
            tree[name] = item.is_directory() ? Folder : ReadFile(item.path());
        }
        return tree;
    }

    // What Contents gives when the destination holds exactly files.
    Tree WithDest(const Tree& files) const
    {
        Tree tree{{"a", Folder}, {"a/b", Folder}, {"a/b/out", Folder}};
        for (const auto& [name, bytes] : files)
            tree["a/b/out/" + name] = bytes;
        return tree;
    }

private:
    fs::path root_;
};

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// As the program extracts: the two paths as they are.
int Extract(const fs::path& archive, const fs::path& dest)
{
    return ExtractArchive(archive.string(), dest.string(), nullptr);
}

// Each archive is read twice: through libarchive, and through liblhasa, to
// which the twin in lhasa/ goes because its first member is -lz4-
// (route.txt). Both give the same files and the same result.
TEST(Unlha, ExtractsEachArchiveIntoTheDestinationOnly)
{
    const std::string tune = ReadFile(Fixtures / "tune.mml");
    ASSERT_GT(tune.size(), 65536u);
    const std::vector<std::string> outside = {"/tmp/orvel-unlha-evil3.txt", "/tmp/orvel-unlha-evil4.txt",
                                              "/tmp/outside.mus"};
    for (const auto& path : outside)
        fs::remove(path);

    struct Case {
        const char* archive;
        int result;
        Tree files;
        bool bothRoutes = true;
    };
    const Case cases[] = {
        {"level0.lzh", UnlhaOk, {{"tune.mml", tune}, {"readme.txt", "level 0\r\n"}}},
        {"level1.lzh", UnlhaOk, {{"tune.mml", tune}, {"readme.txt", "level 1\r\n"}, {"empty.txt", ""}}},
        {"level2.lzh", UnlhaOk, {{"tune.mml", tune}, {"readme.txt", "level 2\r\n"}}},
        {"my.tune.lzh", UnlhaOk, {{"tune.mml", tune}, {"readme.txt", "level 2\r\n"}}, false},
        {"tune", UnlhaOk, {{"tune.mml", tune}, {"readme.txt", "level 2\r\n"}}, false},
        // Second bytes 0x5C must not split the names, nor capitals in them
        // be folded; all-capital names stay as written.
        {"sjis_names.lzh",
         UnlhaOk,
         {{"表.txt", "\x95\x5C\r\n"},
          {"ソナタ.mml", "A cde\r\n"},
          {"能力表.txt", "\x94\x5C\x97\xCD\r\n"},
          {"アク.MML", "A efg\r\n"},
          {"README.TXT", "capitals\r\n"}}},
        {"folders.lzh",
         UnlhaOk,
         {{"a.mml", "A a\r\n"}, {"b.mml", "A b\r\n"}, {"c.mml", "A c\r\n"}, {"common.txt", "second"}}},
        {"escape.lzh",
         UnlhaOk,
         {{"evil1.txt", "1"}, {"evil2.txt", "2"}, {"orvel-unlha-evil3.txt", "3"}, {"orvel-unlha-evil4.txt", "4"}}},
        {"symlink.lzh", UnlhaOk, {{"real.mus", "real"}}},
        // Folders stored with data, under other methods, named without a
        // path or with a trailing separator, or with no file name at all,
        // among the files: skipped, and every file after them extracted.
        {"folder_members.lzh", UnlhaOk, {{"a.mml", "A a\r\n"}, {"b.mml", "A b\r\n"}, {"c.mml", "A c\r\n"}}},
        {"nameless_folders.lzh",
         UnlhaOk,
         {{"a.txt", "before\r\n"}, {"b.mml", Repeat("A b\r\n", 30)}, {"c.txt", "between\r\n"}, {"d.txt", "after\r\n"}}},
        // Only liblhasa reads -lzs- and -lz4-.
        {"methods.lzh",
         UnlhaOk,
         {{"tune.mml", tune},
          {"larc.txt", "LArc stored\r\n"},
          {"lh5.txt", "LHA compressed, compressed, compressed\r\n"},
          {"lh0.txt", "LHA stored\r\n"}},
         false},
        // Failures: what was read before, or apart from, the failed entry stays.
        {"truncated.lzh", UnlhaDamaged, {{"first.txt", "complete"}}},
        {"truncated_header.lzh", UnlhaDamaged, {{"first.txt", "complete"}}},
        {"bad_header.lzh", UnlhaDamaged, {}},
        {"crc_error.lzh", UnlhaEntryFailed, {{"good.txt", "good"}, {"after.txt", "after"}}},
        {"unsupported.lzh", UnlhaEntryFailed, {{"ok.txt", "ok"}}},
        {"bad_data.lzh", UnlhaEntryFailed, {{"after.txt", "after"}}},
        {"short_data.lzh", UnlhaEntryFailed, {{"after.txt", "after"}}},
        {"long_name.lzh", UnlhaWriteFailed, {{"ok.txt", "ok"}}},
        // Read to the end, but all skipped (a folder, a link, "..", a drive
        // without a name) or failed (CRC, method): said so.
        {"nothing_to_write.lzh", UnlhaNothingWritten, {}, false},
        {"all_failed.lzh", UnlhaNothingWritten, {}, false},
    };
    for (const Case& c : cases) {
        for (const bool lhasa : {false, true}) {
            if (lhasa && !c.bothRoutes)
                continue;
            SCOPED_TRACE(std::string(lhasa ? "lhasa/" : "") + c.archive);
            const Scratch scratch;
            Tree files = c.files;
            if (lhasa)
                files["route.txt"] = "through liblhasa";
            EXPECT_EQ(Extract(lhasa ? Fixtures / "lhasa" / c.archive : Fixtures / c.archive, scratch.Dest()), c.result);
            // Also shows that no temporary file was left behind.
            EXPECT_EQ(scratch.Contents(), scratch.WithDest(files));
            EXPECT_EQ(UnlhaGetRunning(), 0);
        }
    }
    for (const auto& path : outside)
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
}

TEST(Unlha, ReplacesEarlierFilesButNotWithFailedOnes)
{
    const Scratch scratch;
    const fs::path dest = scratch.Dest();
    WriteFile(dest / "readme.txt", std::string(200000, 'x'));
    WriteFile(dest / "kept.txt", "kept");
    ASSERT_EQ(Extract(Fixtures / "level2.lzh", dest), UnlhaOk);
    EXPECT_EQ(ReadFile(dest / "readme.txt"), "level 2\r\n");
    EXPECT_EQ(ReadFile(dest / "tune.mml"), ReadFile(Fixtures / "tune.mml"));

    // The archive's tune.mml decodes in full but fails its CRC.
    WriteFile(dest / "tune.mml", "earlier");
    EXPECT_EQ(Extract(Fixtures / "crc_error.lzh", dest), UnlhaEntryFailed);
    EXPECT_EQ(scratch.Contents(), scratch.WithDest({{"readme.txt", "level 2\r\n"},
                                                    {"kept.txt", "kept"},
                                                    {"tune.mml", "earlier"},
                                                    {"good.txt", "good"},
                                                    {"after.txt", "after"}}));
}

TEST(Unlha, RemovesWhatAKilledExtractionLeftInTheDestination)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // By the next extraction, or when the window shows the folder.
    for (const bool byExtraction : {true, false}) {
        SCOPED_TRACE(byExtraction ? "an extraction" : "RemoveStaleExtractionTemps");
        const Scratch scratch;
        const fs::path dest = scratch.Dest();
        // A file half written by an extraction whose process is gone; the
        // names of a running process, and other hidden files, stay.
        const std::string gone = ".unlha-" + std::to_string(child) + "-0.tmp";
        WriteFile(dest / gone, "half");
        WriteFile(dest / ".unlha-1-0.tmp", "running");
        WriteFile(dest / ".unlha-notes.tmp", "mine");
        WriteFile(dest / "tune.mus", "a piece");
        if (byExtraction)
            ASSERT_EQ(Extract(Fixtures / "level2.lzh", dest), UnlhaOk);
        else
            RemoveStaleExtractionTemps(dest.string());
        EXPECT_FALSE(fs::exists(dest / gone));
        EXPECT_TRUE(fs::exists(dest / ".unlha-1-0.tmp"));
        EXPECT_TRUE(fs::exists(dest / ".unlha-notes.tmp"));
        EXPECT_TRUE(fs::exists(dest / "tune.mus"));
    }
    // A path that is no folder is no error.
    RemoveStaleExtractionTemps("/nonexistent/orvel-folder");
}

// The files the lhasa tool extracts from archive, by the name the program
// gives them: without folders, and without the drive or volume before the
// name that the tool writes as it stands ("C:foo.txt"); and the tool's exit
// code.
struct ToolExtraction {
    int result = -1;
    Tree files;
};
ToolExtraction FilesOfTheLhasaTool(const fs::path& archive, const fs::path& folder)
{
    fs::create_directories(folder);
    ToolExtraction tool;
    tool.result = RunTool(QStringLiteral("lhasa"), {QStringLiteral("-xqf"), QString::fromStdString(archive.string())},
                          QString::fromStdString(folder.string()));
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        const std::string name = item.path().filename().string();
        tool.files[name.substr(name.rfind(':') + 1)] = ReadFile(item.path());
    }
    return tool;
}

// What old archivers wrote and the lhasa tool reads: a drive or Amiga
// volume before the name, MorphOS LHA's comment after a NUL in the name (at
// every header level and for several OS ids), folders as nameless level 0
// members after their files, Amiga LhA 1.22's empty folders as -lh0-
// members without a file name. Each through both decoders: the plain copy
// through libarchive where libarchive reads every header (bsdtar lists it
// whole), else through liblhasa as its twin in lhasa/ always is.
TEST(Unlha, OldArchiversExtractAsTheLhasaToolExtractsThem)
{
    struct Case {
        const char* archive;
        std::vector<std::string> names; // what the tool is expected to give
        bool libarchiveReads;
        int toolResult = 0;
    };
    const Case cases[] = {
        {"drive_names.lzh", {"bar.txt", "baz.mml", "deep.mus", "foo.txt"}, true},
        {"comments.lzh", {"meta0.txt", "meta1.txt", "meta2.mml", "meta3.txt", "meta4.txt"}, true},
        {"amiga_folders.lzh", {"a.txt", "b.mml", "top.txt"}, false},
        // Level 1: the attribute byte holds protection bits, which libarchive
        // does not take for a header.
        {"amiga_lh0_folders.lzh", {"00_File.txt", "04_File.txt", "File01.mml"}, false},
        // Level 0, the folders among the files: the tool extracts every file
        // but fails to write each folder as a file ("MainDir/02_EmptyDir/").
        {"amiga_lh0_folders_level0.lzh", {"00_File.txt", "04_File.txt", "File01.mml"}, true, 1},
    };
    for (const Case& c : cases) {
        for (const bool lhasa : {false, true}) {
            const fs::path archive = lhasa ? Fixtures / "lhasa" / c.archive : Fixtures / c.archive;
            SCOPED_TRACE(archive.string());
            if (!lhasa) {
                const int listed = RunTool(QStringLiteral("bsdtar"),
                                           {QStringLiteral("-tf"), QString::fromStdString(archive.string())});
                EXPECT_EQ(listed == 0, c.libarchiveReads) << "the fixture does not take the decoder it is meant for";
            }
            const Scratch scratch;
            const Scratch toolFolder;
            const ToolExtraction tool = FilesOfTheLhasaTool(archive, toolFolder.Root() / "out");
            std::vector<std::string> names;
            for (const auto& [name, bytes] : tool.files)
                if (name != "route.txt")
                    names.push_back(name);
            ASSERT_EQ(tool.result, c.toolResult);
            ASSERT_EQ(names, c.names) << "the lhasa tool did not extract what the fixture holds";
            EXPECT_EQ(Extract(archive, scratch.Dest()), UnlhaOk);
            EXPECT_EQ(scratch.Contents(), scratch.WithDest(tool.files));
        }
    }
}

TEST(Unlha, FailsWithoutAReadableArchiveOrAnExistingDestination)
{
    const Scratch scratch;
    WriteFile(scratch.Root() / "empty.lzh", "");
    WriteFile(scratch.Root() / "file", "not a folder");
    EXPECT_EQ(Extract(scratch.Root() / "missing.lzh", scratch.Dest()), UnlhaCannotOpen);
    EXPECT_EQ(Extract(scratch.Root() / "empty.lzh", scratch.Dest()), UnlhaCannotOpen);
    EXPECT_EQ(Extract(Fixtures / "tune.mml", scratch.Dest()), UnlhaCannotOpen);
    EXPECT_EQ(Extract(Fixtures / "level2.lzh", scratch.Root() / "missing"), UnlhaNoDestination);
    EXPECT_EQ(Extract(Fixtures / "level2.lzh", scratch.Root() / "file"), UnlhaNoDestination);
    Tree expected = scratch.WithDest({});
    expected["empty.lzh"] = "";
    expected["file"] = "not a folder";
    EXPECT_EQ(scratch.Contents(), expected);
}

TEST(Unlha, RefusesCommandsItCannotParse)
{
    const Scratch scratch;
    const std::string archive = (Fixtures / "level2.lzh").string();
    const std::string dest = scratch.Dest().string() + "/";
    const std::string valid = "e \"" + archive + "\" \"" + dest + "\"";
    const std::string commands[] = {
        "",
        "x \"" + archive + "\" \"" + dest + "\"",
        "ex \"" + archive + "\" \"" + dest + "\"",
        "e",
        "e \"" + archive + "\"",
        "e " + archive + " " + dest,
        "e \"" + archive + " \"" + dest + "\"",
        "e \"" + archive + "\" \"" + dest,
        "e \"\" \"" + dest + "\"",
        "e \"" + archive + "\" \"\"",
        "e \"" + archive + "\"\"" + dest + "\"",
        "e \"" + archive + "\"x\" \"" + dest + "\"",
        "e \"" + archive + "\" \"" + dest + "\"x\"",
        valid + " -y",
        valid + " \"" + dest + "\"",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Unlha(nullptr, command.c_str(), nullptr, 0), UnlhaBadCommand);
    }
    EXPECT_EQ(Unlha(nullptr, nullptr, nullptr, 0), UnlhaBadCommand);
    EXPECT_EQ(scratch.Contents(), scratch.WithDest({}));
    // The same paths, well formed, do extract.
    EXPECT_EQ(Unlha(nullptr, valid.c_str(), nullptr, 0), UnlhaOk);
}

TEST(ExtractCommand, QuotesBothPathsAndEndsTheFolderWithASeparator)
{
    struct Case {
        const char* archive;
        const char* folder;
        const char* command;
    };
    const Case cases[] = {
        {"/m/lzh/tune.lzh", "/m/mus/tune", "e \"/m/lzh/tune.lzh\" \"/m/mus/tune/\""},
        {"/m/lzh/tune.lzh", "/m/mus/tune/", "e \"/m/lzh/tune.lzh\" \"/m/mus/tune/\""},
        {"/m/曲 集/my.tune.lzh", "/m/出 力", "e \"/m/曲 集/my.tune.lzh\" \"/m/出 力/\""},
        {"tune", "mus", "e \"tune\" \"mus/\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractCommand(c.archive, c.folder), c.command);
}

TEST(ExtractArchive, ExtractsFromPathsWithBlanksAndDotsAndReportsFailure)
{
    const Scratch scratch;
    const fs::path folder = scratch.Root() / "曲 集";
    fs::create_directory(folder);
    fs::copy_file(Fixtures / "my.tune.lzh", folder / "my.tune.lzh");
    fs::copy_file(Fixtures / "crc_error.lzh", folder / "crc error");
    const fs::path dest = scratch.Dest();

    EXPECT_TRUE(ExtractArchive((folder / "my.tune.lzh").string(), dest.string()));
    EXPECT_EQ(ReadFile(dest / "readme.txt"), "level 2\r\n");
    EXPECT_FALSE(ExtractArchive((folder / "crc error").string(), dest.string() + "/"));
    EXPECT_EQ(ReadFile(dest / "after.txt"), "after");
    // An empty folder names no folder (nor the root, as it would in a command).
    EXPECT_FALSE(ExtractArchive((folder / "my.tune.lzh").string(), ""));
    EXPECT_EQ(UnlhaGetRunning(), 0);
}

} // namespace
} // namespace orvel
