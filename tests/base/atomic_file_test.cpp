/*
 * Exercises the atomic file writer and the cleanup of temporaries that interrupted writes leave
 * behind. The tests work on real files in a throwaway folder and compare whole directory listings,
 * so an unexpected leftover or deletion shows up as well as a wrong message. Process ids decide
 * what is stale: the cleanup tests build names from the id of an ended child, of this process and
 * of a running one.
 */
#include "base/atomic_file.h"
#include "base/orvel_error.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace orvel {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
long GonePid()
{
    // Waiting for the child matters: until it is reaped, an ended process still holds its id and
    // can look alive. The child leaves through _exit so that it doesn't run the parent's exit
    // handlers or flush its copied output buffers.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::set<std::string> Names(const fs::path& folder)
{
    // A set makes comparisons independent of the order in which the folder is read.
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

TEST(AtomicFile, FailureSaysWhy)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directory(root / "folder");
    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {
        {root / "missing" / "file.csv", "its folder does not exist"},
        {root / "folder", "a folder has that name"},
    };
    for (const Case& c : cases) {
        try {
            WriteFileAtomically(c.path.string(), "bytes");
            ADD_FAILURE() << c.path << ": no error";
        } catch (const TOrvelError& e) {
            // The message carries just the path; the cause is kept apart in Reason().
            EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + c.path.string() + "\"");
            EXPECT_EQ(e.Reason(), c.reason) << c.path;
        }
    }
    // Nothing is left beside them.
    EXPECT_EQ(Names(root), std::set<std::string>{"folder"});
    EXPECT_EQ(Names(root / "folder"), std::set<std::string>{});
}

TEST(AtomicFile, OnlyStaleTemporariesOfTheProgramsOwnFilesAreRemoved)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const std::string gone = std::to_string(GonePid());
    const std::string self = std::to_string(QCoreApplication::applicationPid());
    const std::string longName = std::string(70, 'n') + ".lzh";
    const std::set<std::string> stale = {
        ".orveldatabase.csv." + gone + "-0.tmp",
        ".orvelplayer.ini." + gone + "-12.tmp",
    };
    // Each name misses one condition for removal, such as an ended process, a listed file name,
    // the leading dot or the number after the id.
    const std::set<std::string> kept = {
        "orveldatabase.csv",
        ".orveldatabase.csv." + self + "-1.tmp", // this run's own save
        ".orveldatabase.csv.1-2.tmp",            // a process still running
        ".other.csv." + gone + "-0.tmp",         // not a file of ours here
        ".orveldatabase.csv." + gone + ".tmp",   // not the writer's pattern
        ".orveldatabase.csv.x-0.tmp",
        "orveldatabase.csv." + gone + "-0.tmp",
        ".unlha-" + gone + "-0.tmp",
    };
    std::vector<std::string> entries;
    for (const auto* set : {&stale, &kept})
        for (const std::string& name : *set) {
            std::ofstream(folder / name) << "x";
            entries.push_back(name);
        }
    RemoveStaleTemporaries(folder.string(), entries, {"orveldatabase.csv", "orvelplayer.ini"});
    EXPECT_EQ(Names(folder), kept);

    // In a folder of the program's own, any file's: a long name's stem is
    // its first 64 characters, as the writer shortens it.
    const std::string longStale = "." + longName.substr(0, 64) + "." + gone + "-3.tmp";
    std::ofstream(folder / longStale) << "x";
    EXPECT_TRUE(IsStaleTemporaryOf(longStale, longName));
    EXPECT_FALSE(IsStaleTemporaryOf(longStale, "other.lzh"));
    entries.push_back(longStale);
    // The entries still name files the first call deleted, so missing files must be tolerated. An
    // empty list of names lifts the restriction to certain files, which is why ".other.csv." goes
    // now.
    RemoveStaleTemporaries(folder.string(), entries, {});
    EXPECT_FALSE(fs::exists(folder / longStale));
    EXPECT_FALSE(fs::exists(folder / (".other.csv." + gone + "-0.tmp")));
    // Process 1 is running, so its temporary survives even without the name restriction.
    EXPECT_TRUE(fs::exists(folder / ".orveldatabase.csv.1-2.tmp"));
    EXPECT_TRUE(fs::exists(folder / "orveldatabase.csv"));
}

} // namespace
} // namespace orvel
