// The extraction judged by peers that share no code with the program: the
// `lhasa` tool on lhasa's own test archives, and bsdtar on libarchive's LHA
// test archives, both from Debian's source packages
// (scripts/fetch-peer-archives puts them in peer-archives/).

#include "fetch/lha_names.h"
#include "fetch/unlha_archive.h"

#include "base/ascii.h"
#include "base/names.h"
#include "support/site_reference.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;

const fs::path PeerDir = ORVEL_PEER_DIR;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The regular files under root (links are not followed), by their path
// relative to root.
std::map<std::string, std::string> RegularFiles(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !it->is_symlink())
            files[fs::relative(it->path(), root).string()] = ReadFile(it->path());
    return files;
}

// Everything under root that is not a regular file directly in it.
std::vector<std::string> NotFlatRegularFiles(const fs::path& root)
{
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_symlink() || !it->is_regular_file() || it.depth() > 0)
            found.push_back(fs::relative(it->path(), root).string());
    return found;
}

// The name a peer wrote a file under, as UTF-8 (the lhasa tool writes the
// archive's Shift_JIS bytes as they are), without its folders or a drive
// before it (the tool writes "C:foo.txt" as it stands), with ASCII letters
// folded: lhasa lower-cases all-capital MS-DOS names, the program keeps
// them as the archive writes them.
std::string FoldedBaseName(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    name = name.substr(name.rfind(':') + 1);
    if (const auto utf8 = Cp932ToUtf8(name); utf8 && QString::fromUtf8(name.c_str()).toUtf8() != name.c_str())
        name = *utf8;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(AsciiLower(static_cast<unsigned char>(c))); });
    return name;
}

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-peer-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(root_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path Fresh(const std::string& name) const
    {
        fs::remove_all(root_ / name);
        fs::create_directories(root_ / name / "out");
        return root_ / name / "out";
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

struct Tally {
    int same = 0;
    int refusedByPeer = 0;
    int failedCleanly = 0;
};

// Extracts archive with the program and with the peer, and compares: every
// regular file the peer gives is there under its base name with its bytes.
// When the peer refuses the archive, the program must not succeed unless
// what the peer refused was its own write through a link the archive made.
void Compare(const fs::path& archive, const Scratch& scratch, int peerResult, const fs::path& peerOut, Tally& tally)
{
    SCOPED_TRACE(archive.string());
    const fs::path ours = scratch.Fresh("ours");
    const int result = ExtractArchive(archive.string(), ours.string(), nullptr);
    // Flat, regular files only, and nothing beside the destination.
    EXPECT_EQ(NotFlatRegularFiles(ours), std::vector<std::string>{});
    std::vector<std::string> beside;
    for (const auto& item : fs::directory_iterator(ours.parent_path()))
        if (item.path() != ours)
            beside.push_back(item.path().string());
    EXPECT_EQ(beside, std::vector<std::string>{});

    std::map<std::string, std::string> oursByName;
    for (const auto& [name, bytes] : RegularFiles(ours))
        oursByName[FoldedBaseName(name)] = bytes;
    const std::map<std::string, std::string> peer = RegularFiles(peerOut);
    if (peerResult != 0) {
        ++tally.refusedByPeer;
        const bool throughLink = std::any_of(peer.begin(), peer.end(), [](const auto& file) {
            return file.second.empty(); // the placeholder lhasa writes for a link it will not follow
        });
        EXPECT_TRUE(result != UnlhaOk || throughLink) << "the peer refused it, the program did not";
        if (result != UnlhaOk || throughLink)
            ++tally.failedCleanly;
        return;
    }
    // Files of one name in several folders come out as one of them.
    std::map<std::string, std::vector<std::string>> peerByName;
    for (const auto& [name, bytes] : peer) {
        // A name with a control character (an escape sequence for the
        // terminal) names no file the program writes.
        if (IsPlainName(FoldedBaseName(name)))
            peerByName[FoldedBaseName(name)].push_back(bytes);
    }
    // Where neither gives a file (links only, a folder only), the program
    // says it wrote nothing.
    const int alike = peerByName.empty() && oursByName.empty() ? UnlhaNothingWritten : UnlhaOk;
    EXPECT_EQ(result, alike);
    bool same = result == alike;
    for (const auto& [name, versions] : peerByName) {
        const auto it = oursByName.find(name);
        const bool found = it != oursByName.end();
        EXPECT_TRUE(found) << name << " is missing";
        const bool equal = found && std::find(versions.begin(), versions.end(), it->second) != versions.end();
        EXPECT_TRUE(!found || equal) << name << " differs";
        same = same && equal;
    }
    tally.same += same ? 1 : 0;
}

std::vector<fs::path> Archives(const fs::path& folder)
{
    std::vector<fs::path> archives;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file() && item.path().filename().string().rfind("README", 0) != 0)
            archives.push_back(item.path());
    std::sort(archives.begin(), archives.end());
    return archives;
}

class PeerArchives : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(PeerDir / "READY"))
            << "no peer archives in " << PeerDir
            << ": scripts/fetch-peer-archives fetches them (it needs Debian's source packages of lhasa and "
               "libarchive, and says why when it cannot have them)";
    }
};

TEST_F(PeerArchives, WhatTheLhasaToolExtractsTheProgramExtractsAlike)
{
    const std::vector<fs::path> archives = Archives(PeerDir / "lhasa");
    ASSERT_GT(archives.size(), 150u);
    const Scratch scratch;
    Tally tally;
    for (const fs::path& archive : archives) {
        const fs::path peerOut = scratch.Fresh("lhasa");
        const int peerResult =
            RunTool(QStringLiteral("lhasa"), {QStringLiteral("-xqf"), QString::fromStdString(archive.string())},
                    QString::fromStdString(peerOut.string()));
        ASSERT_NE(peerResult, -1) << "the lhasa tool did not run on " << archive;
        Compare(archive, scratch, peerResult, peerOut, tally);
    }
    std::printf("[figures] lhasa's %zu test archives: %d extracted as the lhasa tool extracts them; the tool "
                "refuses %d, and the program fails them cleanly or safely: %d\n",
                archives.size(), tally.same, tally.refusedByPeer, tally.failedCleanly);
    EXPECT_EQ(tally.same + tally.refusedByPeer, static_cast<int>(archives.size()));
}

TEST_F(PeerArchives, WhatBsdtarExtractsTheProgramExtractsAlike)
{
    const std::vector<fs::path> archives = Archives(PeerDir / "libarchive");
    ASSERT_GE(archives.size(), 11u);
    const Scratch scratch;
    Tally tally;
    for (const fs::path& archive : archives) {
        const fs::path peerOut = scratch.Fresh("bsdtar");
        // libarchive as the program sets it up: Shift_JIS names.
        const int peerResult =
            RunTool(QStringLiteral("bsdtar"),
                    {QStringLiteral("-x"), QStringLiteral("--options"), QStringLiteral("lha:hdrcharset=CP932"),
                     QStringLiteral("-f"), QString::fromStdString(archive.string())},
                    QString::fromStdString(peerOut.string()));
        ASSERT_NE(peerResult, -1) << "bsdtar did not run on " << archive;
        Compare(archive, scratch, peerResult, peerOut, tally);
    }
    std::printf("[figures] libarchive's %zu LHA test archives: %d extracted as bsdtar extracts them; bsdtar "
                "refuses %d, the program fails them cleanly: %d\n",
                archives.size(), tally.same, tally.refusedByPeer, tally.failedCleanly);
    EXPECT_EQ(tally.same + tally.refusedByPeer, static_cast<int>(archives.size()));
}

} // namespace
} // namespace orvel
