/*
 * Exercises an in-memory byte stream that grows in blocks: how its capacity, size and position
 * move, which errors it raises and what a save writes out. Each test builds its own streams, and
 * those that touch the disk use a temporary folder, so no state passes from one test to the next.
 * Content and ReadFile turn the stream's block or a saved file into a string for comparison, while
 * RecordingStream takes the place of a file as the save target. Several error texts are compared
 * word for word, so rewording them breaks these tests.
 */
#include "net/download_stream.h"
#include "base/orvel_error.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace orvel {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads raw characters, so whitespace and zero bytes survive. A file that can't be opened
    // yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Content(const TDownloadSTream& s)
{
    // Memory() is null while no block is held, and a std::string must not be built from null, so
    // "" takes its place with a size of 0.
    return std::string(s.Memory() ? s.Memory() : "", static_cast<std::size_t>(s.GetSize()));
}

TEST(DownloadStream, NewStreamIsEmptyAndSavesAnEmptyFile)
{
    TDownloadSTream s;
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
    char c;
    // With no block allocated, a read must report 0 bytes rather than touch the null pointer.
    EXPECT_EQ(s.Read(&c, 1), 0);
    QTemporaryDir dir;
    const std::string path = dir.filePath("empty.lzh").toStdString();
    s.SaveToFile(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(DownloadStream, GrowthPolicy)
{
    struct Case {
        std::int32_t capacity; // set first
        std::int32_t size;     // then written up to
        std::int32_t write;    // then this many bytes more
        std::int32_t expected; // capacity afterwards
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 102400},                // rounded up to a 100 KiB block
        {204800, 204800, 1, 307200},      // 204800 * 5/4 = 256000, rounded up
        {2097152, 0, 1, 2150400},         // the reserve already rounds up
        {102400, 102400, 500000, 614400}, // large writes take what they need
    };
    for (const Case& c : cases) {
        TDownloadSTream s;
        s.SetCapacity(c.capacity);
        // One buffer long enough for either write; only sizes matter here, not content.
        const std::string fill(static_cast<std::size_t>(c.size + c.write), 'x');
        if (c.size > 0)
            s.WriteAll(fill.data(), c.size);
        // In the last case 102400 + 500000 = 602400 bytes are needed, more than 5/4 of the old
        // capacity, and rounding up to whole 102400 blocks gives 614400.
        s.WriteAll(fill.data(), c.write);
        EXPECT_EQ(s.GetCapacity(), c.expected) << c.capacity << "+" << c.write;
        EXPECT_EQ(s.GetCapacity() % 102400, 0);
        EXPECT_EQ(s.GetSize(), c.size + c.write);
    }
}

TEST(DownloadStream, ClearReleasesTheBlockAndEmptyKeepsIt)
{
    TDownloadSTream s;
    s.SetCapacity(2097152);
    EXPECT_GE(s.GetCapacity(), 2097152);
    s.WriteAll("abc", 3);
    // Kept to show that Empty() leaves the same block in place, not merely one of equal size.
    const char* block = s.Memory();
    s.Empty();
    EXPECT_EQ(s.Memory(), block);
    EXPECT_GE(s.GetCapacity(), 2097152);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 0); // nothing of the old content reads back
    s.WriteAll("xy", 2);
    EXPECT_EQ(std::string(s.Memory(), 2), "xy");
    s.Clear();
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(DownloadStream, WriteReadSeekAndSize)
{
    TDownloadSTream s;
    // A zero-length write must not allocate a block.
    EXPECT_EQ(s.Write("x", 0), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetSize(), 0);

    const std::string hundred(100, 'a');
    s.WriteAll(hundred.data(), 100);
    EXPECT_EQ(s.Write("x", 0), 0);
    EXPECT_EQ(s.GetSize(), 100);
    EXPECT_EQ(s.GetPosition(), 100);

    // Seeking is not bounded; reading past the end gives nothing, writing
    // past it extends the stream with zeros in the gap.
    EXPECT_EQ(s.Seek(10, 2), 110);
    char buffer[8];
    EXPECT_EQ(s.Read(buffer, 8), 0);
    EXPECT_EQ(s.Write("bbbbb", 5), 5);
    EXPECT_EQ(s.GetSize(), 115);
    EXPECT_EQ(Content(s), hundred + std::string(10, '\0') + "bbbbb");

    // Origin 2 counts from the end, 115 - 15 = 100, and origin 1 from the current position, 100 +
    // 3 = 103. An unknown origin leaves the position alone.
    EXPECT_EQ(s.Seek(-15, 2), 100);
    EXPECT_EQ(s.Seek(3, 1), 103);
    EXPECT_EQ(s.Seek(7, 9), 103); // unknown origin
    s.SetPosition(112);
    // Only bytes 112 to 114 remain before the end at 115, so a read of 8 is cut to 3.
    EXPECT_EQ(s.Read(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "bbb");

    s.SetPosition(80);
    // Shrinking below the position pulls it back to the new end; growing, as below, leaves it
    // where it was.
    s.SetSize(50);
    EXPECT_EQ(s.GetPosition(), 50);
    EXPECT_EQ(s.GetSize(), 50);
    s.SetPosition(10);
    s.SetSize(60);
    EXPECT_EQ(s.GetPosition(), 10);
}

TEST(DownloadStream, AllOrNothingReadsAndWrites)
{
    TDownloadSTream s;
    s.WriteAll("abc", 3);
    s.SetPosition(0);
    char buffer[4];
    // Turns a thrown TOrvelError into its text; an exception of another type escapes and fails the
    // test.
    auto error = [&](auto f) {
        try {
            f();
        } catch (const TOrvelError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(error([&] { s.ReadAll(buffer, 4); }), "Stream read error");
    s.SetPosition(-1);
    EXPECT_EQ(s.Read(buffer, 1), 0);
    EXPECT_EQ(error([&] { s.WriteAll("z", 1); }), "Stream write error");
    EXPECT_EQ(Content(s), "abc");
}

TEST(DownloadStream, RefusesToGrowPastTheThirtyTwoBitLimit)
{
    TDownloadSTream s;
    // The write would end at 2147483645 + 4 = 2147483649, past the largest 32-bit value
    // 2147483647. Size and capacity must be unchanged after the refusal.
    s.SetPosition(std::numeric_limits<std::int32_t>::max() - 2);
    try {
        s.Write("abcd", 4);
        FAIL() << "no error";
    } catch (const TOrvelError& e) {
        EXPECT_STREQ(e.what(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
}

// Collects what is written to it; accept caps each write, so a low value imitates a target that
// takes only part of the data.
class RecordingStream : public TStream {
public:
    std::string bytes;
    std::int32_t accept = std::numeric_limits<std::int32_t>::max();
    std::int64_t GetSize() const override { return static_cast<std::int64_t>(bytes.size()); }
    void SetSize(std::int32_t) override {}
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void* b, std::int32_t n) override
    {
        n = std::min(n, accept);
        bytes.append(static_cast<const char*>(b), static_cast<std::size_t>(n));
        return n;
    }
    std::int32_t Seek(std::int32_t, std::uint16_t) override { return 0; }
};

TEST(DownloadStream, SaveWritesTheContentWhateverThePosition)
{
    TDownloadSTream s;
    // The explicit length of 13 carries the zero byte and what follows it; without a length the
    // text would end after 7 characters.
    s.WriteAll("archive\0bytes", 13);
    s.SetPosition(4);
    RecordingStream out;
    s.SaveToStream(out);
    EXPECT_EQ(out.bytes, std::string("archive\0bytes", 13));
    EXPECT_EQ(s.GetPosition(), 4);

    RecordingStream shortWriter;
    shortWriter.accept = 3;
    EXPECT_THROW(s.SaveToStream(shortWriter), TOrvelError);

    QTemporaryDir dir;
    const std::string path = dir.filePath("tune.lzh").toStdString();
    // The temporary closes the file at the end of this statement, before the save. Its 27
    // characters outnumber the 13 saved, so an old tail left behind would show.
    std::ofstream(path) << "an older and longer archive";
    s.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), std::string("archive\0bytes", 13));

    // The parent folder doesn't exist, so the save must fail and name the full path in its
    // message.
    const std::string bad = dir.filePath("missing/tune.lzh").toStdString();
    try {
        s.SaveToFile(bad);
        FAIL() << "no error";
    } catch (const TOrvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + bad + "\"");
    }
}

} // namespace
} // namespace orvel
