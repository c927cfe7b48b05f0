// LZH extraction: whatever the archive holds, files land only in the
// destination folder, flat, never as links, and no temporary file is left;
// nothing is written past what the headers announce, nor when they announce
// more than the bound.
#include "fetch/unlha_archive.h"
#include "fuzz_check.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace orvel;

namespace {

// Any input may ask for as much output as the bound allows, and the
// instrumented build takes seconds to write it (255 MiB of zeros through
// liblhasa: 9.5 s, against libFuzzer's 10 s per input). The same bound
// logic at an eighth of the size keeps each input to about a second; the
// hostile archive test shows the 256 MiB bound itself.
constexpr std::uint64_t FuzzLimit = ExtractionLimit / 8;

// One folder per process on tmpfs where there is one; each input gets a
// fresh folder inside it, so a name that climbs out of the input's folder
// is still caught.
const fs::path& ProcessRoot()
{
    // Never destroyed, so the exit handler can still use it.
    static const fs::path* const root = [] {
        // scripts/fuzz names a folder it removes afterwards, also after a crash.
        const char* given = std::getenv("ORVEL_FUZZ_TMPDIR");
        const fs::path base = given != nullptr && *given != '\0' ? fs::path(given)
                              : fs::is_directory("/dev/shm")     ? fs::path("/dev/shm")
                                                                 : fs::temp_directory_path();
        std::string templ = (base / "orvel-fuzz-archive-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
        return new fs::path(templ);
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   fs::remove_all(*root, ec);
               }) == 0;
    }();
    (void)cleanup;
    return *root;
}

std::size_t CountEntries(const fs::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& root = ProcessRoot();
    const fs::path work = root / "run";
    const fs::path archive = work / "tune.lzh";
    const fs::path dest = work / "dest";
    fs::create_directory(work);
    fs::create_directory(dest);
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(out.good());
    }

    TExtractControl control;
    const int result = ExtractLzh(archive.string(), dest.string(), FuzzLimit, &control);
    FUZZ_CHECK(result >= UnlhaOk && result <= UnlhaNothingWritten && result != UnlhaCancelled);
    // Each member is cut off at its announced size, and headers announcing
    // more than the bound are refused before a byte is written.
    FUZZ_CHECK(control.written <= control.announced);
    if (control.announced > FuzzLimit)
        FUZZ_CHECK(result == UnlhaTooLarge && control.written == 0);

    // Nothing beside the archive and the destination, at either level.
    FUZZ_CHECK(CountEntries(root) == 1);
    FUZZ_CHECK(CountEntries(work) == 2);
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(archive)));
    FUZZ_CHECK(fs::file_size(archive) == size);
    FUZZ_CHECK(fs::is_directory(fs::symlink_status(dest)));
    std::uintmax_t kept = 0;
    for (const auto& entry : fs::directory_iterator(dest)) {
        // Flat regular files only, and no half-written temporary left over.
        FUZZ_CHECK(entry.symlink_status().type() == fs::file_type::regular);
        const std::string name = entry.path().filename().string();
        const std::string temp = ".unlha-" + std::to_string(::getpid()) + "-";
        FUZZ_CHECK(!(name.rfind(temp, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp"));
        kept += entry.file_size();
    }
    FUZZ_CHECK(kept <= control.written);
    FUZZ_CHECK(result != UnlhaNothingWritten || fs::is_empty(dest));

    fs::remove_all(work);
    return 0;
}
