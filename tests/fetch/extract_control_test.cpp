// An extraction run on another thread: cancelled at any moment it leaves the
// destination as it found it; it reports what it writes and what the
// headers announce; headers that announce too much are refused before
// anything is written.

#include "fetch/unlha_archive.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace orvel {
namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = fs::path(ORVEL_FIXTURES_DIR) / "lzh";
const fs::path Tools = fs::path(ORVEL_FIXTURES_DIR).parent_path().parent_path() / "tools";

constexpr std::uint64_t MiB = 1024 * 1024;
// The generator's large member, and the bound that lets it through.
constexpr std::uint64_t LargeMember = 1024 * MiB;
constexpr std::uint64_t LargeLimit = 4096 * MiB;
// The first member of every twin that goes through liblhasa.
const std::string Route = "through liblhasa";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Everything in a folder, hidden files included: name to bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(folder))
        files[item.path().filename().string()] = item.is_directory() ? "<folder>" : ReadFile(item.path());
    return files;
}

class ExtractControl : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-control-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The generators' own archives: a 1 GiB member to stop inside,
        // 20,000 small members to stop between, headers that announce
        // hundreds of MB.
        for (const std::string& command : {"python3 '" + (Tools / "make_lzh_fixtures.py").string() + "' --large '" +
                                               (root_ / "large").string() + "' --size " + std::to_string(LargeMember),
                                           "python3 '" + (Tools / "make_hostile_archives.py").string() + "' --huge '" +
                                               (root_ / "huge").string() + "'"})
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override
    {
        dest_ = root_ / "dest";
        fs::remove_all(dest_);
        fs::create_directory(dest_);
    }

    // What an earlier extraction of the same piece left, and a file of the
    // user's: an extraction that keeps nothing must leave them as they are.
    void PlantEarlierExtraction() const
    {
        for (const char* name : {"first.txt", "large.bin", "last.txt", "m00000.bin", "route.txt", "zero.bin"})
            WriteFile(dest_ / name, std::string("earlier ") + name);
        WriteFile(dest_ / "notes.txt", "mine");
    }

    static fs::path root_;
    fs::path dest_;
};

fs::path ExtractControl::root_;

TEST_F(ExtractControl, ACancelFromAnotherThreadLeavesTheDestinationAsItWas)
{
    const std::uint64_t first = std::string("before the large member\r\n").size();
    const std::uint64_t large = first + LargeMember + std::string("after the large member\r\n").size();
    const std::uint64_t many = 20'000 * 256;
    struct Case {
        const char* what;
        const char* archive;
        std::uint64_t announced;
        bool beforeTheStart;
        std::uint64_t cancelAt;  // bytes written when the other thread cancels
        std::uint64_t endsBelow; // what the extraction has written when it stops, at most
    };
    const Case cases[] = {
        {"before the start", "large.lzh", large, true, 0, 0},
        {"inside the large member, libarchive", "large.lzh", large, false, 16 * MiB, first + LargeMember},
        {"inside the large member, liblhasa", "lhasa/large.lzh", large + Route.size(), false, 16 * MiB,
         Route.size() + first + LargeMember},
        {"between small members, libarchive", "many.lzh", many, false, 256 * 1024, many},
        {"between small members, liblhasa", "lhasa/many.lzh", many + Route.size(), false, 256 * 1024, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PlantEarlierExtraction();
        const auto before = Contents(dest_);

        TExtractControl control;
        control.cancel = c.beforeTheStart;
        std::atomic<bool> ended{false};
        std::uint64_t seenAtCancel = 0;
        bool announcedBeforeWriting = true;
        std::thread asker([&] {
            std::uint64_t seen = 0;
            while (!ended && (seen = control.written.load()) < c.cancelAt) {
                // Sizes are known from the headers before the first byte is written.
                if (seen > 0 && control.announced.load() != c.announced)
                    announcedBeforeWriting = false;
                std::this_thread::yield();
            }
            seenAtCancel = seen;
            control.cancel = true;
        });
        const int result = ExtractLzh((root_ / "large" / c.archive).string(), dest_.string(), LargeLimit, &control);
        ended = true;
        asker.join();

        EXPECT_EQ(result, UnlhaCancelled);
        // No new file, no temporary, the earlier files untouched.
        EXPECT_EQ(Contents(dest_), before);
        EXPECT_TRUE(announcedBeforeWriting);
        if (c.beforeTheStart) {
            EXPECT_EQ(control.written, 0u);
            EXPECT_EQ(control.announced, 0u);
        } else {
            EXPECT_EQ(control.announced, c.announced);
            // It had written part, and stopped where it was: inside the
            // large member, or before the last of the small ones.
            EXPECT_GE(seenAtCancel, c.cancelAt);
            EXPECT_GE(control.written, seenAtCancel);
            EXPECT_LT(control.written, c.endsBelow);
        }
    }
}

TEST_F(ExtractControl, WrittenEndsAtWhatTheHeadersAnnounced)
{
    const std::uint64_t level2 = ReadFile(Fixtures / "tune.mml").size() + std::string("level 2\r\n").size();
    for (const auto& [archive, announced] :
         {std::pair{Fixtures / "level2.lzh", level2}, std::pair{Fixtures / "lhasa" / "level2.lzh", level2 + 16}}) {
        SCOPED_TRACE(archive.string());
        SetUp();
        TExtractControl control;
        EXPECT_EQ(ExtractLzh(archive.string(), dest_.string(), ExtractionLimit, &control), UnlhaOk);
        EXPECT_EQ(control.announced, announced);
        EXPECT_EQ(control.written, announced);

        // The bound is on what the headers announce together: to the byte.
        SetUp();
        EXPECT_EQ(ExtractLzh(archive.string(), dest_.string(), announced), UnlhaOk);
        SetUp();
        TExtractControl refused;
        EXPECT_EQ(ExtractLzh(archive.string(), dest_.string(), announced - 1, &refused), UnlhaTooLarge);
        EXPECT_EQ(refused.written, 0u);
        EXPECT_TRUE(Contents(dest_).empty());
    }
}

TEST_F(ExtractControl, HeadersThatAnnounceTooMuchAreRefusedBeforeAnythingIsWritten)
{
    const std::uint64_t after = std::string("after").size();
    struct Case {
        const char* archive;
        int result;
        std::uint64_t announced;
        std::uint64_t mostWritten;
    };
    const Case cases[] = {
        // libarchive takes no level 2 header with attribute 0, as MorphOS
        // LHA writes them; liblhasa reads the 32-bit size (4.7 GB cut to
        // 423,624,704), libarchive would read the 0x42 header's.
        {"morphos_huge.lzh", UnlhaTooLarge, 423'624'704, 0},
        {"lhasa/morphos_huge.lzh", UnlhaTooLarge, 423'624'704 + Route.size(), 0},
        {"zeros_400mb.lzh", UnlhaTooLarge, 400'000'000 + after, 0},
        {"lhasa/zeros_400mb.lzh", UnlhaTooLarge, 400'000'000 + after + Route.size(), 0},
        {"announces_300mb_holds_1kb.lzh", UnlhaTooLarge, 300'000'000 + after, 0},
        {"lhasa/announces_300mb_holds_1kb.lzh", UnlhaTooLarge, 300'000'000 + after + Route.size(), 0},
        // Each member under the bound, all of them four times over it.
        {"many_under_bound.lzh", UnlhaTooLarge, 4 * 250 * MiB + after, 0},
        {"lhasa/many_under_bound.lzh", UnlhaTooLarge, 4 * 250 * MiB + after + Route.size(), 0},
        // 1 GiB of data behind a header of 1 KB: no more than the 1 KB is
        // written before the member fails; the rest goes on.
        {"announces_1kb_decodes_1gib.lzh", UnlhaEntryFailed, 1024 + after, 1024 + after},
        {"lhasa/announces_1kb_decodes_1gib.lzh", UnlhaEntryFailed, 1024 + after + Route.size(),
         1024 + after + Route.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        SetUp();
        PlantEarlierExtraction();
        auto expected = Contents(dest_);
        if (c.result != UnlhaTooLarge) {
            expected["after.txt"] = "after";
            if (std::string(c.archive).rfind("lhasa/", 0) == 0)
                expected["route.txt"] = Route;
        }
        TExtractControl control;
        EXPECT_EQ(ExtractLzh((root_ / "huge" / c.archive).string(), dest_.string(), ExtractionLimit, &control),
                  c.result);
        EXPECT_EQ(control.announced, c.announced);
        EXPECT_LE(control.written, c.mostWritten);
        EXPECT_EQ(Contents(dest_), expected);
    }
}

} // namespace
} // namespace orvel
