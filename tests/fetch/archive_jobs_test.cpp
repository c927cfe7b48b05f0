// Saving and extracting an archive on a worker thread: what each leaves on
// disk when it works, fails or is cancelled.

#include "fetch/archive_jobs.h"

#include "fetch/unlha_archive.h"
#include "net/download_stream.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace orvel {
namespace {

std::shared_ptr<TDownloadSTream> Stream(const std::string& bytes)
{
    auto stream = std::make_shared<TDownloadSTream>();
    stream->WriteAll(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return stream;
}

void Write(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SaveArchiveJob, ReplacesTheFileOrLeavesItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.lzh");
    Write(path, "old");
    const std::string big(5 << 20, 'x');
    {
        TSaveArchiveJob job(Stream(big), path, "a.lzh");
        qint64 lastDone = 0;
        QObject::connect(&job, &TJob::progress, [&](qint64 done, qint64) { lastDone = done; });
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::None);
        EXPECT_TRUE(ReadFile(path.toStdString()) == big);
    }
    // Cancelled before and while it writes: the file stays as it was.
    Write(path, "old");
    {
        TSaveArchiveJob job(Stream(big), path, "a.lzh");
        job.Cancel();
        EXPECT_EQ(RunToEnd(job, 2000).kind, FailureKind::Cancelled);
        EXPECT_FALSE(job.IsStarted());
    }
    {
        TSaveArchiveJob job(Stream(std::string(200 << 20, 'y')), path, "a.lzh");
        job.Start();
        job.Cancel();
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::Cancelled);
    }
    // The worker may still be removing its file when the job has ended.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(Entries(dir.path()), QStringList{"a.lzh"});
    EXPECT_EQ(ReadFile(path.toStdString()), "old");
    // A folder where the file goes: the reason in plain words.
    QDir().mkdir(dir.filePath("b.lzh"));
    TSaveArchiveJob job(Stream("abc"), dir.filePath("b.lzh"), "b.lzh");
    const TFailure failed = RunToEnd(job);
    EXPECT_EQ(failed.kind, FailureKind::WriteFailed);
    EXPECT_EQ(Reason(failed), QString("cannot write b.lzh: a folder has that name"));
}

TEST(ExtractJob, ExtractsOrSaysWhyNot)
{
    QTemporaryDir dir;
    // The piece's folder is made when missing.
    const QString folder = dir.filePath("tune");
    {
        TExtractJob job(ORVEL_FIXTURES_DIR "/lzh/level2.lzh", folder.toStdString());
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::None);
        EXPECT_EQ(Entries(folder), QStringList({"readme.txt", "tune.mml"}));
    }
    struct Case {
        const char* fixture;
        FailureKind kind;
        const char* reason;
        bool folderKept; // the members read before the fault stay
    };
    const Case cases[] = {
        {"tune.mml", FailureKind::NotAnArchive, "the file is not an LZH archive", false},
        {"crc_error.lzh", FailureKind::MemberDamaged, "a member's CRC does not match", true},
        {"truncated.lzh", FailureKind::ArchiveDamaged, "the archive ends inside a member or is damaged", true},
        // Read to its end, and every member refused (names that leave the
        // folder, links) or none there: the folder it made goes too.
        {"nothing_to_write.lzh", FailureKind::NothingWritten, "no member could be written safely", false},
        {"all_failed.lzh", FailureKind::NothingWritten, "no member could be written safely", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString missing = dir.filePath(c.fixture) + ".out";
        TExtractJob job(std::string(ORVEL_FIXTURES_DIR "/lzh/") + c.fixture, missing.toStdString());
        const TFailure result = RunToEnd(job);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(Reason(result), QString(c.reason));
        // No folder is left where nothing could be extracted.
        EXPECT_EQ(QFileInfo::exists(missing), c.folderKept);
        if (c.folderKept) {
            EXPECT_FALSE(Entries(missing).isEmpty());
        }
    }
    // Cancelled before it starts: nothing is written.
    const QString untouched = dir.filePath("untouched");
    QDir().mkdir(untouched);
    TExtractJob job(ORVEL_FIXTURES_DIR "/lzh/level2.lzh", untouched.toStdString());
    job.Cancel();
    EXPECT_EQ(RunToEnd(job, 2000).kind, FailureKind::Cancelled);
    EXPECT_EQ(Entries(untouched), QStringList());
}

// Every file in a folder by name, with its bytes.
std::map<QString, std::string> Files(const QString& folder)
{
    std::map<QString, std::string> files;
    for (const QString& name : Entries(folder))
        files[name] = ReadFile((folder + "/" + name).toStdString());
    return files;
}

// Any folder the folder dialog accepts: the paths reach the save and the
// extraction as they are, never through a command that is parsed again
// or a text with placeholders.
TEST(ExtractJob, SavesAndExtractsUnderAnyFolderName)
{
    const std::string archive = ReadFile(ORVEL_FIXTURES_DIR "/lzh/level2.lzh");
    const std::map<QString, std::string> expected = {{"readme.txt", "level 2\r\n"},
                                                     {"tune.mml", ReadFile(ORVEL_FIXTURES_DIR "/lzh/tune.mml")}};
    const QString names[] = {
        "My \"Music\"", "\"",        "e \"a\" \"b\"", "it's",          "'quoted'",    "$HOME",   "$(true)", "100%",
        "%1",           "%1 %2",     "%2%1",          "back\\slash",   "C:\\Music\\", "曲 集",   "表示",    "a  b",
        " leading",     "trailing ", " both ",        "`tick`;&|*?<>", "-e",          ".hidden",
    };
    QTemporaryDir dir;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The data folder, the archive and the piece's folder all named so.
        const QString data = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(data + "/lzh") && QDir().mkpath(data + "/mus"));
        const QString saved = data + "/lzh/" + name + ".lzh";
        TSaveArchiveJob save(Stream(archive), saved, name + ".lzh");
        ASSERT_EQ(RunToEnd(save).kind, FailureKind::None);
        EXPECT_TRUE(ReadFile(saved.toStdString()) == archive);
        EXPECT_EQ(Entries(data + "/lzh"), QStringList{name + ".lzh"});

        const QString piece = data + "/mus/" + name;
        TExtractJob job(saved.toStdString(), piece.toStdString());
        const TFailure result = RunToEnd(job);
        EXPECT_FALSE(result.Failed()) << Reason(result).toStdString();
        EXPECT_TRUE(Files(piece) == expected) << Entries(piece).join(", ").toStdString();

        const QString again = piece + " again";
        ASSERT_TRUE(QDir().mkdir(again));
        EXPECT_EQ(ExtractArchive(saved.toStdString(), again.toStdString(), nullptr), UnlhaOk);
        EXPECT_TRUE(Files(again) == expected) << Entries(again).join(", ").toStdString();
    }
}

// Each result of an extraction in words of its own; only a destination
// that is not there says the piece's folder cannot be made.
TEST(ExtractionFailure, EachResultHasAReasonOfItsOwn)
{
    EXPECT_FALSE(ExtractionFailure(UnlhaOk).Failed());
    std::set<QString> reasons;
    for (int result = UnlhaBadCommand; result <= UnlhaNothingWritten; ++result) {
        SCOPED_TRACE(result);
        const TFailure failure = ExtractionFailure(result);
        EXPECT_TRUE(failure.Failed());
        EXPECT_EQ(failure.kind == FailureKind::NoFolder, result == UnlhaNoDestination);
        EXPECT_TRUE(reasons.insert(Reason(failure)).second) << Reason(failure).toStdString();
    }
    // A number that is no result.
    EXPECT_EQ(ExtractionFailure(UnlhaNothingWritten + 1).kind, FailureKind::Error);
}

TEST(ExtractJob, ACancelledExtractionOfA200MiBArchiveLeavesTheFolderAsItWas)
{
    QTemporaryDir dir;
    const std::string make = "python3 '" ORVEL_TOOLS_DIR "/make_lzh_fixtures.py' --large '" + dir.path().toStdString() +
                             "' --size " + std::to_string(200 << 20);
    ASSERT_EQ(std::system(make.c_str()), 0);
    // What an earlier extraction left, and a file of the user's.
    const QString folder = dir.filePath("piece");
    QDir().mkdir(folder);
    Write(folder + "/first.txt", "an earlier first.txt");
    Write(folder + "/notes.txt", "the user's");
    // Both decoders: the generator's twin in lhasa/ is read by liblhasa.
    for (const char* archive : {"large.lzh", "lhasa/large.lzh"}) {
        SCOPED_TRACE(archive);
        const QString path = dir.filePath(archive);
        ASSERT_TRUE(QFile::exists(path));
        TExtractJob job(path.toStdString(), folder.toStdString());
        qint64 done = 0;
        // Cancelled once it has written into the large member.
        QObject::connect(&job, &TJob::progress, [&](qint64 written, qint64) {
            done = written;
            if (written > (1 << 20))
                job.Cancel();
        });
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::Cancelled);
        EXPECT_GT(done, 1 << 20);
        // Nothing written: the worker removes what it wrote before it ends.
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(Entries(folder), QStringList({"first.txt", "notes.txt"}));
        EXPECT_EQ(ReadFile((folder + "/first.txt").toStdString()), "an earlier first.txt");
    }
    // A folder the extraction made goes with it, whenever the Cancel comes.
    for (const int cancelAfter : {0, 1 << 20}) {
        SCOPED_TRACE(cancelAfter);
        const QString made = dir.filePath("made");
        TExtractJob job(dir.filePath("large.lzh").toStdString(), made.toStdString());
        QObject::connect(&job, &TJob::progress, [&](qint64 written, qint64) {
            if (written >= cancelAfter)
                job.Cancel();
        });
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::Cancelled);
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_FALSE(QFileInfo::exists(made));
    }
}

} // namespace
} // namespace orvel
