// The files the program writes stay whole when the writer dies at any moment:
// a forked child saves two versions in turn until it is killed, then the
// target must be one of them, byte for byte, and load.

#include "base/ini_file.h"

#include "support/core_test_support.h"
#include "catalogue/catalogue_db.h"
#include "fetch/unlha_archive.h"
#include "net/download_stream.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int KillsPerKind = 200;
// Versions 0 and 1 are what the killed child saves in turn; 2 is a small old
// file that a failed save must leave as it is.
constexpr std::array<std::size_t, 3> VersionBytes = {1 << 20, 3 << 20, 4 << 10};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A minimal LZH archive: level 0 headers, stored members.
std::string Le(std::uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::uint16_t Crc16(const std::string& data)
{
    std::uint16_t crc = 0;
    for (const unsigned char b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::string StoredArchive(std::size_t size, std::mt19937& random)
{
    constexpr std::uint32_t DosTime = ((2009u - 1980u) << 25) | (1u << 21) | (1u << 16);
    std::string archive;
    for (int n = 0; archive.size() < size; ++n) {
        std::string data(64 << 10, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        const std::string name = "part" + std::to_string(n) + ".bin";
        const std::string rest = "-lh0-" + Le(static_cast<std::uint32_t>(data.size()), 4) +
                                 Le(static_cast<std::uint32_t>(data.size()), 4) + Le(DosTime, 4) + '\x20' + '\0' +
                                 static_cast<char>(name.size()) + name + Le(Crc16(data), 2);
        unsigned sum = 0;
        for (const unsigned char c : rest)
            sum += c;
        archive += static_cast<char>(rest.size());
        archive += static_cast<char>(sum & 0xFF);
        archive += rest + data;
    }
    return archive + '\0';
}

// One kind of file the program saves: how to save each version into the
// target and how to load the target the way the program does.
struct Kind {
    std::string name;
    fs::path target;
    std::array<std::string, 3> bytes; // what each version's save writes
    std::function<void(int version)> save;
    std::function<bool(int version)> loads;
};

class KillWhileSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-kill-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    // One kind at a time: a small parent forks faster.
    static constexpr int KindCount = 3;
    Kind Make(int which)
    {
        Kind kind = which == 0 ? MakeCatalogue() : which == 1 ? MakeSettings() : MakeArchive();
        for (int v = 0; v < 3; ++v) {
            kind.save(v);
            kind.bytes[v] = ReadFile(kind.target);
        }
        fs::remove(kind.target);
        return kind;
    }

    fs::path Folder(const std::string& name)
    {
        fs::create_directories(root_ / name);
        return root_ / name;
    }

    Kind MakeCatalogue()
    {
        auto databases = std::make_shared<std::array<TOrvelDatabase, 3>>();
        std::array<int, 3> counts{};
        for (int v = 0; v < 3; ++v) {
            std::string text;
            while (text.size() < VersionBytes[v]) {
                const int n = counts[v]++;
                text += ",\xE2\x98\x85,\"Title " + std::to_string(v) + "-" + std::to_string(n) +
                        "\",Game,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"" + std::to_string(n) + "\",m" +
                        std::to_string(100000 + n) + ".lzh\r\n";
            }
            (*databases)[v].LoadFromText(text);
        }
        const fs::path target = Folder("catalogue") / "orveldatabase.csv";
        return Kind{"catalogue",
                    target,
                    {},
                    [databases, target](int v) { (*databases)[v].SaveToFile(target.string()); },
                    [target, counts](int v) {
                        TOrvelDatabase db;
                        db.LoadFromFile(target.string());
                        return db.Count() == counts[v];
                    }};
    }

    Kind MakeSettings()
    {
        const fs::path target = Folder("settings") / "orvelplayer.ini";
        auto files = std::make_shared<std::vector<std::unique_ptr<TIniFile>>>();
        std::array<int, 3> counts{};
        for (int v = 0; v < 3; ++v) {
            auto ini = std::make_unique<TIniFile>(target.string());
            ini->WriteString("orvelplayer", "DataDir", "/home/user/muse data/" + std::to_string(v));
            const std::string value(1000, static_cast<char>('a' + v));
            for (std::size_t bytes = 0; bytes < VersionBytes[v]; bytes += value.size() + 8)
                ini->WriteString("Big", "k" + std::to_string(counts[v]++), value);
            ini->WriteInteger("Big", "Count", counts[v]);
            files->push_back(std::move(ini));
        }
        return Kind{"settings",
                    target,
                    {},
                    [files](int v) { (*files)[v]->UpdateFile(); },
                    [target, counts](int v) {
                        const TIniFile ini(target.string());
                        const std::string dataDir = "/home/user/muse data/" + std::to_string(v);
                        return ini.ReadInteger("Big", "Count", -1) == counts[v] &&
                               ini.ReadString("orvelplayer", "DataDir", "") == dataDir;
                    }};
    }

    Kind MakeArchive()
    {
        const fs::path target = Folder("archive") / "m00001.lzh";
        const fs::path scratch = root_ / "extracted";
        auto streams = std::make_shared<std::array<TDownloadSTream, 3>>();
        std::mt19937 random(7);
        for (int v = 0; v < 3; ++v) {
            const std::string archive = StoredArchive(VersionBytes[v], random);
            (*streams)[v].WriteAll(archive.data(), static_cast<std::int32_t>(archive.size()));
        }
        return Kind{"archive",
                    target,
                    {},
                    [streams, target](int v) { (*streams)[v].SaveToFile(target.string()); },
                    [target, scratch](int) {
                        fs::remove_all(scratch);
                        fs::create_directories(scratch);
                        return ExtractArchive(target.string(), scratch.string());
                    }};
    }

    fs::path root_;
};

// The files created and renamed into one folder, as inotify reports them.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void Drain()
    {
        pending_.clear();
        char buffer[4096];
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
    }
    // Waits for the next event of mask; false when none came in time.
    bool Wait(std::uint32_t mask, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            while (!pending_.empty()) {
                const std::uint32_t event = pending_.front();
                pending_.pop_front();
                if (event & mask)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0)
                return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                pending_.push_back(event->mask);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    std::deque<std::uint32_t> pending_;
};

ino_t Inode(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Which of the two versions bytes is, or -1.
int Which(const Kind& kind, const std::string& bytes)
{
    return bytes == kind.bytes[0] ? 0 : bytes == kind.bytes[1] ? 1 : -1;
}

// A child that saves version first, then the other, in turn, until it is
// killed, counting its completed saves in completed. It is killed at the
// latest when it goes out of scope.
class Saver {
public:
    Saver(const Kind& kind, int first, std::atomic<long>* completed)
    {
        completed->store(0);
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        ::alarm(30); // never outlives a parent that died
        try {
            for (long n = 0;; ++n) {
                kind.save(static_cast<int>((first + n) % 2));
                completed->store(n + 1);
            }
        } catch (...) {
        }
        ::_exit(1); // never back into the test framework
    }
    ~Saver() { Kill(); }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    bool Started() const { return pid_ > 0; }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};
TEST_F(KillWhileSaving, TargetIsAlwaysOneWholeVersion)
{
    const char* seedText = std::getenv("ORVEL_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : static_cast<unsigned>(std::random_device{}());
    std::printf("[figures] seed %u (set ORVEL_KILL_SEED to repeat)\n", seed);
    std::mt19937 random(seed);

    // Completed saves, counted by the child where the parent can read them.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* completed = new (shared) std::atomic<long>(0);

    std::printf("[figures] kind | kills | old | new | other | kills after >= 1 save | kills leaving a temp file | "
                "delay ms: from start / from temp file | time\n");
    for (int which = 0; which < KindCount; ++which) {
        const Kind kind = Make(which);
        SCOPED_TRACE(kind.name);
        FolderWatch watch(kind.target.parent_path());
        // A child's save is slower than the parent's (fresh process, copied
        // pages), so one is timed: in all, and from its temporary file to the
        // rename. The parent's own save bounds the latter from below, as both
        // events may be read at once.
        const auto parentStart = Clock::now();
        kind.save(1);
        const auto parentSave = Clock::now() - parentStart;
        watch.Drain();
        const auto calibrate = Clock::now();
        Saver probe(kind, 0, completed);
        ASSERT_TRUE(probe.Started());
        ASSERT_TRUE(watch.Wait(IN_CREATE, std::chrono::seconds(10)));
        const auto created = Clock::now();
        ASSERT_TRUE(watch.Wait(IN_MOVED_TO, std::chrono::seconds(10)));
        const auto renamed = Clock::now();
        probe.Kill();
        const double saveMs = 1.25 * std::chrono::duration<double, std::milli>(renamed - calibrate).count();
        const double writeMs =
            1.25 * std::chrono::duration<double, std::milli>(std::max(renamed - created, parentSave)).count();
        std::uniform_int_distribution<long> fromStartUs(0, static_cast<long>(saveMs * 1000));
        std::uniform_int_distribution<long> fromTempUs(0, static_cast<long>(writeMs * 1000));
        int current = Which(kind, ReadFile(kind.target)); // what the target holds now
        ASSERT_GE(current, 0);

        const auto kindStart = Clock::now();
        int old = 0, fresh = 0, other = 0, afterASave = 0, leftKills = 0, loadFailures = 0;
        ino_t loadedInode = 0;
        std::size_t leftovers = FolderNames(kind.target.parent_path()).size() - 1;
        for (int k = 0; k < KillsPerKind; ++k) {
            // Half the kills at any moment of a save, half while its data is
            // being written and renamed.
            const bool onWrite = k % 2 == 1;
            const int first = 1 - current;
            watch.Drain();
            Saver saver(kind, first, completed);
            ASSERT_TRUE(saver.Started());
            if (onWrite && !watch.Wait(IN_CREATE, std::chrono::seconds(10)))
                FAIL() << "no temporary file within 10 s";
            std::this_thread::sleep_for(std::chrono::microseconds(onWrite ? fromTempUs(random) : fromStartUs(random)));
            saver.Kill();

            // "old": the last completed save; "new": the one in flight, renamed
            // before the child could count it.
            const long n = completed->load();
            const int last = n == 0 ? current : static_cast<int>((first + n - 1) % 2);
            const std::string bytes = ReadFile(kind.target);
            const int held = Which(kind, bytes);
            if (held < 0) {
                ++other;
                ADD_FAILURE() << "kill " << k << ": the target is neither version (" << bytes.size() << " bytes)";
                break;
            }
            ++(held == last ? old : fresh);
            current = held;
            // Each file that takes the target's place is loaded once.
            if (const auto inode = Inode(kind.target); inode != loadedInode) {
                loadFailures += !kind.loads(current);
                loadedInode = inode;
            }
            afterASave += n > 0;

            const std::size_t temps = FolderNames(kind.target.parent_path()).size() - 1;
            leftKills += temps > leftovers;
            leftovers = temps;
        }
        std::printf("[figures] %s | %d | %d | %d | %d | %d | %d | 0-%.0f / 0-%.1f | %.1f s\n", kind.name.c_str(),
                    old + fresh + other, old, fresh, other, afterASave, leftKills, saveMs, writeMs,
                    std::chrono::duration<double>(Clock::now() - kindStart).count());
        EXPECT_EQ(other, 0);
        EXPECT_EQ(loadFailures, 0);

        // Leftovers are hidden and named apart from the target; they never
        // stop the next save or its load.
        const std::string hiddenPrefix = "." + kind.target.filename().string() + ".";
        for (const std::string& name : FolderNames(kind.target.parent_path())) {
            if (name == kind.target.filename())
                continue;
            EXPECT_EQ(name.rfind(hiddenPrefix, 0), 0u) << name;
            EXPECT_TRUE(name.ends_with(".tmp")) << name;
        }
        std::printf("[figures] %s: %zu temporary files left by killed writers\n", kind.name.c_str(), leftovers);
        kind.save(1 - current);
        EXPECT_EQ(Which(kind, ReadFile(kind.target)), 1 - current);
        EXPECT_TRUE(kind.loads(1 - current));
    }
    ::munmap(shared, sizeof(std::atomic<long>));
}

// A save that fails in a child (so the limits and the folder's mode stay
// there): its message, and what it left.
struct FailedSave {
    std::string message;
    std::vector<std::string> names;
    std::string bytes;
};

FailedSave SaveFailingInChild(const Kind& kind, const std::function<void()>& limit)
{
    const TChildResult child = RunInChild(
        [&] {
            limit();
            try {
                kind.save(1);
            } catch (const std::exception& e) {
                return std::string(e.what()); // anything but the program's error fails the test
            }
            return std::string("no error");
        },
        60000);
    return {child.bytes, FolderNames(kind.target.parent_path()), ReadFile(kind.target)};
}

TEST_F(KillWhileSaving, FailedSaveReportsAndKeepsTheOldFile)
{
    struct Way {
        const char* name;
        bool sizeLimit;      // RLIMIT_FSIZE under the new version's size
        bool readOnlyFolder; // root too: a read-only bind mount
    };
    const Way ways[] = {{"RLIMIT_FSIZE 512 KiB", true, false}, {"read-only folder", false, true}};
    std::printf("[figures] kind | how | message | old file kept | files in folder\n");
    for (const Way& way : ways) {
        for (int which = 0; which < KindCount; ++which) {
            const Kind kind = Make(which);
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            kind.save(2);
            const fs::path folder = kind.target.parent_path();
            std::optional<TReadOnlyFolder> readOnly;
            if (way.readOnlyFolder) {
                readOnly.emplace(folder.string());
                ASSERT_EQ(readOnly->Problem(), "");
            }
            const FailedSave result = SaveFailingInChild(kind, [&] {
                if (!way.sizeLimit)
                    return;
                // Ignored, the signal the limit raises lets the write fail with EFBIG.
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{512 << 10, 512 << 10};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
            readOnly.reset();
            std::printf("[figures] %s | %s | %s | %s | %zu\n", kind.name.c_str(), way.name, result.message.c_str(),
                        result.bytes == kind.bytes[2] ? "yes" : "no", result.names.size());
            EXPECT_EQ(result.message, "Unable to create file \"" + kind.target.string() + "\"");
            EXPECT_TRUE(result.bytes == kind.bytes[2]);
            EXPECT_EQ(result.names, std::vector<std::string>{kind.target.filename().string()});
        }
    }
}

} // namespace
} // namespace orvel
