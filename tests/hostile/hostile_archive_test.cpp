// Hostile LZH archives: whatever a name or header claims, extraction writes
// regular files into the destination only, in bounded time and memory.

#include "fetch/unlha_archive.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

constexpr long long TimeLimitMs = 10'000;
constexpr long long MemoryLimitKiB = 256 * 1024;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
    int result = -1;
    long long elapsedMs = 0;
    long long peakGrowthKiB = 0;
    bool finished = false;
};

// Extracts in a forked child, so that a hang is cut off and the peak memory
// measured is the extraction's alone.
Outcome ExtractInChild(const fs::path& archive, const fs::path& dest)
{
    const TChildResult child = RunInChild(
        [&] {
            // Resets the peak to the current size (the kernel's "5" command).
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long base = StatusKiB("VmHWM");
            const auto start = std::chrono::steady_clock::now();
            const std::string command = ExtractCommand(archive.string(), dest.string());
            Outcome o;
            o.result = Unlha(nullptr, command.c_str(), nullptr, 0);
            o.elapsedMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            o.peakGrowthKiB = StatusKiB("VmHWM") - base;
            o.finished = true;
            return std::string(reinterpret_cast<const char*>(&o), sizeof o);
        },
        static_cast<int>(TimeLimitMs));
    Outcome o;
    if (child.finished && child.bytes.size() == sizeof o)
        std::memcpy(&o, child.bytes.data(), sizeof o);
    return o;
}

// Everything under root, as relative paths; links are not followed.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        tree.insert(fs::relative(it->path(), root).string());
    return tree;
}

class HostileArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        sandbox_ = pattern;
        const std::string generate = "python3 '" + std::string(ORVEL_TOOLS_DIR) + "/make_hostile_archives.py' '" +
                                     (sandbox_ / "gen").string() + "' '" + sandbox_.string() + "'";
        ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(sandbox_);
        RemoveEscapees();
    }

    // Files named after the sandbox beside it: only an escape makes them.
    static std::set<std::string> Escapees()
    {
        std::set<std::string> found;
        const std::string prefix = sandbox_.filename().string() + "-";
        for (const auto& item : fs::directory_iterator(sandbox_.parent_path()))
            if (item.path().filename().string().rfind(prefix, 0) == 0)
                found.insert(item.path().string());
        return found;
    }
    static void RemoveEscapees()
    {
        for (const auto& path : Escapees())
            fs::remove_all(path);
    }

    static fs::path sandbox_;
};

fs::path HostileArchive::sandbox_;

TEST_F(HostileArchive, ExtractsRegularFilesIntoTheDestinationOnly)
{
    const std::string token = sandbox_.filename().string();
    Files many;
    for (int i = 0; i < 10'000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        many[name] = std::to_string(i);
    }

    struct Case {
        const char* archive;
        int result;
        Files files;
        bool plantLink = false; // dest/planted.txt starts as a link to a file beside the case folder
        // When the twin read through liblhasa ends otherwise: its result,
        // and it keeps none of the files.
        std::optional<int> lhasaResult = std::nullopt;
    };
    const Case cases[] = {
        {"dotdot.lzh",
         UnlhaOk,
         {{"up1.txt", "up1"}, {"up2.txt", "up2"}, {"up3.txt", "up3"}, {token + "-climb.txt", "climb"}}},
        {"absolute.lzh",
         UnlhaOk,
         {{"abs0.txt", "abs0"}, {"abs1.txt", "abs1"}, {"abs2.txt", "abs2"}, {token + "-abs3.txt", "abs3"}}},
        {"backslash.lzh",
         UnlhaOk,
         {{"bs0.txt", "bs0"}, {"bs1.txt", "bs1"}, {"bs2.txt", "bs2"}, {"bs3.txt", "bs3"}, {"bs4.txt", "bs4"}}},
        {"links.lzh", UnlhaOk, {{"hardtarget.txt", "hard"}, {"real.txt", "real"}}},
        {"over_link.lzh", UnlhaOk, {{"planted.txt", "new"}}, true},
        // Device, FIFO, socket and folder modes on stored data come out as
        // plain files; a real folder entry is skipped.
        {"devices.lzh",
         UnlhaOk,
         {{"chr0", "c"}, {"chr1", "c"}, {"blk", "b"}, {"fifo", "f"}, {"sock", "s"}, {"dir", "d"}, {"ok.txt", "ok"}}},
        {"many.lzh", UnlhaOk, many},
        {"long_name.lzh", UnlhaWriteFailed, {{"short.txt", "short"}, {"ok.txt", "ok"}}},
        // Headers that announce more than an extraction may write (256 MiB),
        // alone or together, are refused before anything is decoded:
        // nothing is written, not even the twin's first member.
        {"claim_4gib_packed.lzh", UnlhaTooLarge, {}},
        {"claim_4gib_size.lzh", UnlhaTooLarge, {}},
        {"claim_4gib_lh5.lzh", UnlhaTooLarge, {}},
        {"claim_4gib_expands.lzh", UnlhaTooLarge, {}},
        {"morphos_huge.lzh", UnlhaTooLarge, {}},
        {"zeros_400mb.lzh", UnlhaTooLarge, {}},
        {"announces_300mb_holds_1kb.lzh", UnlhaTooLarge, {}},
        {"many_under_bound.lzh", UnlhaTooLarge, {}},
        {"expands_past_limit.lzh", UnlhaTooLarge, {}},
        // A header that understates: decoding stops once the data passes
        // what it announced.
        {"announces_1kb_decodes_1gib.lzh", UnlhaEntryFailed, {{"after.txt", "after"}}},
        // libarchive reserves 4 GiB of address space for this header; little
        // of it becomes resident and the archive fails as damaged.
        {"claim_4gib_header.lzh", UnlhaDamaged, {}},
        // Extracted as it is; the file pane bounds what it shows of it.
        {"long_line.lzh", UnlhaOk, {{"long.txt", std::string(512 << 10, 'A')}}},
        // libarchive reads the 13 MB header as it comes; liblhasa's reading
        // is cut off at 2 MiB of header, and the archive is damaged there.
        {"header_chain.lzh", UnlhaOk, {{"chain.txt", ""}}, false, UnlhaDamaged},
        {"empty_file.lzh", UnlhaCannotOpen, {}},
        {"end_mark_only.lzh", UnlhaCannotOpen, {}},
        {"zero_length.lzh", UnlhaOk, {{"e0.txt", ""}, {"e1.txt", ""}, {"e2.txt", ""}, {"e5.txt", ""}}},
    };

    const fs::path work = sandbox_ / "case";
    const std::set<std::string> generated = Tree(sandbox_);
    std::printf("[figures] archive | result | files | ms | peak RSS growth KiB\n");
    // Each case through libarchive, and its twin through liblhasa: the same
    // result and files, and the twin's first member.
    std::vector<std::pair<std::string, Case>> runs;
    for (const Case& c : cases) {
        runs.emplace_back(c.archive, c);
        if (std::string_view(c.archive) == "empty_file.lzh" || std::string_view(c.archive) == "end_mark_only.lzh")
            continue;
        Case twin = c;
        if (c.lhasaResult) {
            twin.result = *c.lhasaResult;
            twin.files.clear();
        }
        if (c.result != UnlhaTooLarge || !c.files.empty())
            twin.files["route.txt"] = "through liblhasa";
        runs.emplace_back(std::string("lhasa/") + c.archive, twin);
    }
    for (const auto& [archive, c] : runs) {
        SCOPED_TRACE(archive);
        fs::create_directories(work / "dest");
        fs::copy_file(sandbox_ / "gen" / archive, work / "archive.lzh");
        const fs::path linkTarget = sandbox_ / "planted-target.txt";
        if (c.plantLink) {
            WriteFile(linkTarget, "outside");
            fs::create_symlink(linkTarget, work / "dest" / "planted.txt");
        }

        const Outcome o = ExtractInChild(work / "archive.lzh", work / "dest");
        ASSERT_TRUE(o.finished) << "no result within " << TimeLimitMs << " ms";
        std::printf("[figures] %s | %d | %zu | %lld | %lld\n", archive.c_str(), o.result, c.files.size(), o.elapsedMs,
                    o.peakGrowthKiB);
        EXPECT_EQ(o.result, c.result);
        EXPECT_LT(o.peakGrowthKiB, MemoryLimitKiB);

        // Exactly the archive, the destination and the expected files, all regular.
        std::set<std::string> expected = generated;
        expected.insert({"case", "case/archive.lzh", "case/dest"});
        for (const auto& [name, bytes] : c.files)
            expected.insert("case/dest/" + name);
        if (c.plantLink)
            expected.insert("planted-target.txt");
        EXPECT_EQ(Tree(sandbox_), expected);
        EXPECT_EQ(Escapees(), std::set<std::string>());
        std::size_t mismatched = 0;
        for (const auto& item : fs::directory_iterator(work / "dest")) {
            EXPECT_TRUE(fs::is_regular_file(item.symlink_status())) << item.path();
            const auto it = c.files.find(item.path().filename().string());
            if (it == c.files.end() || ReadFile(item.path()) != it->second)
                ++mismatched;
        }
        EXPECT_EQ(mismatched, 0u);
        if (c.plantLink) {
            EXPECT_EQ(ReadFile(linkTarget), "outside");
        }

        fs::remove_all(work);
        fs::remove(linkTarget);
        RemoveEscapees();
    }
}

} // namespace
} // namespace orvel
