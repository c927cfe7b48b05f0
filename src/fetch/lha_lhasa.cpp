#include "fetch/lha_lhasa.h"

#include "fetch/extract_entry.h"
#include "fetch/lha_names.h"
#include "fetch/unlha_archive.h"

#include <lhasa.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace orvel {

namespace {

constexpr std::uint64_t HeaderLimit = 2 * 1024 * 1024;

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// The archive file as liblhasa reads it: reads are whole or fail, skips
// seek and fail when they would pass the end. It notes where a header
// began, to tell an archive's end (its end mark, or the end of the file)
// from a header that could not be read, and whether an entry's data ran
// past the end of the file.
class ArchiveInput {
public:
    explicit ArchiveInput(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat info {};
        if (fd_.IsOpen() && ::fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode))
            size_ = static_cast<std::uint64_t>(info.st_size);
        else
            fd_.Close();
    }
    bool IsOpen() const { return fd_.IsOpen(); }

    // Around the reading of a header.
    void BeginHeader()
    {
        inHeader_ = true;
        headerStart_.reset();
    }
    void EndHeader() { inHeader_ = false; }
    // The last header read began at the end mark or the end of the file.
    bool HeaderWasTheEnd() const
    {
        if (cutShort_ || !headerStart_)
            return false;
        unsigned char b = 0;
        return *headerStart_ >= size_ || (::pread(fd_.Get(), &b, 1, static_cast<off_t>(*headerStart_)) == 1 && b == 0);
    }
    // Some entry's data ran past the end of the file.
    bool CutShort() const { return cutShort_; }

    // Where the next read starts; where the last header began.
    std::uint64_t Position() const { return position_; }
    std::optional<std::uint64_t> HeaderStart() const { return headerStart_; }
    void Seek(std::uint64_t position) { position_ = std::min(position, size_); }

    // Reads from the file at offset, apart from the stream; the bytes read.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
    {
        for (;;) {
            const ssize_t n = ::pread(fd_.Get(), buffer, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? 0 : static_cast<std::size_t>(n);
        }
    }

    // When the member at offset is a folder that liblhasa 0.3.1 refuses,
    // where the member after it starts. liblhasa takes a folder only as
    // -lhd- with a path, and any other member only with a file name; but
    // Amiga LhA stores an empty folder as a -lh0- member whose path has no
    // file name, level 0 archivers write nameless folders, and a -lhd- member
    // may give its folder as a name. Such a member, with a header intact
    // by its checksum or CRC, is skipped with its data (which a folder
    // should not have, but may).
    std::optional<std::uint64_t> AfterFolderMember(std::uint64_t offset) const
    {
        std::uint8_t fixed[24];
        if (ReadAt(offset, fixed, sizeof fixed) != sizeof fixed || fixed[2] != '-' || fixed[6] != '-')
            return std::nullopt;
        const int level = fixed[20];
        const std::uint64_t packed = LittleEndian(fixed + 7, 4);
        // Level 0 and 1: the size byte leaves out itself and the checksum.
        // Level 2: the whole header, its extended headers included.
        const std::size_t headerSize = level < 2 ? std::size_t{fixed[0]} + 2 : LittleEndian(fixed, 2);
        const std::size_t minimum = level == 0 ? 24 : level == 1 ? 27 : 26;
        if (level > 2 || headerSize < minimum || (level < 2 && headerSize < minimum + fixed[21]))
            return std::nullopt;
        std::vector<std::uint8_t> head(headerSize);
        if (ReadAt(offset, head.data(), headerSize) != headerSize)
            return std::nullopt;
        if (level < 2) {
            unsigned sum = 0;
            for (std::size_t i = 2; i < headerSize; ++i)
                sum += head[i];
            if ((sum & 0xFF) != head[1])
                return std::nullopt;
        }
        // A level 1 member's extended headers follow the base header and
        // are counted in its packed size: read onto the header.
        std::uint64_t extended = 0;
        if (level == 1) {
            for (std::size_t next = LittleEndian(&head[headerSize - 2], 2); next != 0;
                 next = LittleEndian(&head[head.size() - 2], 2)) {
                extended += next;
                if (next < 3 || extended > packed || head.size() + next > HeaderLimit)
                    return std::nullopt;
                const std::size_t at = head.size();
                head.resize(at + next);
                if (ReadAt(offset + at, &head[at], next) != next)
                    return std::nullopt;
            }
        }
        bool named = level < 2 && fixed[21] != 0;
        // The extended headers (level 1 and 2): where the size of the first
        // stands, each ending with the size of the next.
        std::size_t at = level == 1 ? headerSize - 2 : 24;
        for (std::size_t size = level == 0 ? 0 : LittleEndian(&head[at], 2); size != 0;) {
            const std::size_t start = at + 2;
            if (size < 3 || start + size > head.size())
                return std::nullopt;
            const std::uint8_t type = head[start];
            // liblhasa takes a name header with one byte at least.
            if (type == 0x01 && size > 3)
                named = true;
            // The header's CRC, computed with its own field as 0.
            if (type == 0x00 && size >= 5) {
                const std::uint16_t expected = static_cast<std::uint16_t>(LittleEndian(&head[start + 1], 2));
                head[start + 1] = head[start + 2] = 0;
                if (LhaCrc16(head.data(), head.size()) != expected)
                    return std::nullopt;
            }
            at = start + size - 2;
            size = LittleEndian(&head[at], 2);
        }
        const bool folderMethod = std::memcmp(fixed + 2, LHA_COMPRESS_TYPE_DIR, 5) == 0;
        if (named && !folderMethod)
            return std::nullopt;
        const std::uint64_t dataSize = level == 1 ? packed - extended : packed;
        const std::uint64_t next = offset + head.size() + dataSize;
        if (next > size_)
            return std::nullopt;
        return next;
    }

    static const LHAInputStreamType Type;

private:
    static int Read(void* handle, void* buffer, std::size_t length)
    {
        auto& self = *static_cast<ArchiveInput*>(handle);
        if (self.inHeader_ && !self.headerStart_)
            self.headerStart_ = self.position_;
        // liblhasa reads a level 1 header's chain of extended headers into
        // one block grown by copying, as long as the file goes on; a real
        // header is a few hundred bytes.
        if (self.inHeader_ && self.position_ + length - *self.headerStart_ > HeaderLimit)
            return -1;
        std::size_t done = 0;
        while (done < length) {
            // The decoders ask for a few bytes at a time.
            if (self.position_ < self.bufferStart_ || self.position_ >= self.bufferStart_ + self.buffered_) {
                if (!self.Fill())
                    return -1;
                if (self.buffered_ == 0)
                    break;
            }
            const std::size_t offset = static_cast<std::size_t>(self.position_ - self.bufferStart_);
            const std::size_t n = std::min(length - done, self.buffered_ - offset);
            std::memcpy(static_cast<char*>(buffer) + done, self.buffer_.data() + offset, n);
            done += n;
            self.position_ += n;
        }
        if (done < length && !self.inHeader_)
            self.cutShort_ = true;
        return static_cast<int>(done);
    }
    // liblhasa's own skip reads on past the end forever: this one refuses.
    static int Skip(void* handle, std::size_t bytes)
    {
        auto& self = *static_cast<ArchiveInput*>(handle);
        if (bytes > self.size_ - self.position_) {
            self.position_ = self.size_;
            self.cutShort_ = true;
            return 0;
        }
        self.position_ += bytes;
        return 1;
    }

    // Reads the block of the file that starts at the position.
    bool Fill()
    {
        bufferStart_ = position_;
        buffered_ = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_.Get(), buffer_.data(), buffer_.size(), static_cast<off_t>(position_));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            buffered_ = static_cast<std::size_t>(n);
            return true;
        }
    }

    TFileDescriptor fd_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::uint64_t bufferStart_ = 0;
    std::size_t buffered_ = 0;
    bool inHeader_ = false;
    std::optional<std::uint64_t> headerStart_;
    bool cutShort_ = false;
};

const LHAInputStreamType ArchiveInput::Type = {&ArchiveInput::Read, &ArchiveInput::Skip, nullptr};

struct StreamFree {
    void operator()(LHAInputStream* s) const { lha_input_stream_free(s); }
};
struct ReaderFree {
    void operator()(LHAReader* r) const { lha_reader_free(r); }
};

// A reader over the archive, in archive order.
class LhasaReader {
public:
    explicit LhasaReader(const std::string& path) : input_(path)
    {
        if (input_.IsOpen())
            Open();
    }
    bool IsOpen() const { return reader_ != nullptr; }
    LHAReader* Get() const { return reader_.get(); }
    // The next member, past the folders that liblhasa cannot read, which are
    // counted in Skipped.
    LHAFileHeader* Next()
    {
        for (;;) {
            input_.BeginHeader();
            LHAFileHeader* header = lha_reader_next_file(reader_.get());
            input_.EndHeader();
            if (header != nullptr || !SkipFolderMember())
                return header;
            ++skipped_;
        }
    }
    int Skipped() const { return skipped_; }
    // After Next gave nothing: whether the archive ended there, at its end
    // mark (a 0 byte) or at the end of the file, rather than at a header
    // that could not be read or data cut short.
    bool EndedCleanly() const { return input_.HeaderWasTheEnd(); }
    // The data of an entry ran past the end of the file.
    bool DataCutShort() const { return input_.CutShort(); }
    // Where the current member's data starts, after Next gave it.
    std::uint64_t DataStart() const { return input_.Position(); }
    const ArchiveInput& Input() const { return input_; }

private:
    void Open()
    {
        reader_.reset();
        stream_.reset(lha_input_stream_new(&ArchiveInput::Type, &input_));
        if (stream_)
            reader_.reset(lha_reader_new(stream_.get()));
        if (reader_)
            lha_reader_set_dir_policy(reader_.get(), LHA_READER_DIR_PLAIN);
    }
    // liblhasa ends the archive at a header it refuses; past a folder, a
    // reader of its own goes on after it.
    bool SkipFolderMember()
    {
        const std::optional<std::uint64_t> start = input_.HeaderStart();
        const std::optional<std::uint64_t> next = start ? input_.AfterFolderMember(*start) : std::nullopt;
        if (!next)
            return false;
        input_.Seek(*next);
        Open();
        return IsOpen();
    }

    ArchiveInput input_;
    std::unique_ptr<LHAInputStream, StreamFree> stream_;
    std::unique_ptr<LHAReader, ReaderFree> reader_;
    int skipped_ = 0;
};

// liblhasa takes only a -lhd- entry for a link; a Unix link mode on any
// method makes one too, as libarchive reads it.
bool IsDirectoryOrLink(const LHAFileHeader& header)
{
    const bool linkMode = (header.extra_flags & LHA_FILE_UNIX_PERMS) != 0 && (header.unix_perms & 0170000) == 0120000;
    return std::strcmp(header.compress_method, LHA_COMPRESS_TYPE_DIR) == 0 || header.symlink_target != nullptr ||
           linkMode;
}

bool LibarchiveDecodes(const LHAFileHeader& header)
{
    for (const char* method : {"-lh0-", "-lh5-", "-lh6-", "-lh7-"})
        if (std::strcmp(header.compress_method, method) == 0)
            return true;
    return false;
}

bool Decodable(LHAFileHeader& header)
{
    return lha_decoder_for_name(header.compress_method) != nullptr;
}

} // namespace

TLhasaScan ScanWithLhasa(const std::string& archivePath, const TExtractControl* control)
{
    TLhasaScan scan;
    LhasaReader reader(archivePath);
    if (!reader.IsOpen())
        return scan;
    while (LHAFileHeader* header = reader.Next()) {
        if (IsCancelled(control)) {
            scan.cancelled = true;
            return scan;
        }
        ++scan.entries;
        if (IsDirectoryOrLink(*header))
            continue;
        scan.announced = SaturatingAdd(scan.announced, header->length);
        if (!LibarchiveDecodes(*header))
            scan.needsLhasa = true;
        if (header->os_type == LHA_OS_TYPE_MACOS)
            scan.needsLhasa = true;
    }
    scan.entries += reader.Skipped();
    return scan;
}

namespace {

// The archive's bytes of one member's data, for a decoder of its own.
struct MemberData {
    const ArchiveInput* input;
    std::uint64_t position;
    std::uint64_t left;
};

std::size_t ReadMemberData(void* buffer, std::size_t length, void* handle)
{
    auto& data = *static_cast<MemberData*>(handle);
    const std::size_t n = data.input->ReadAt(data.position, buffer, std::min<std::uint64_t>(length, data.left));
    data.position += n;
    data.left -= n;
    return n;
}

struct DecoderFree {
    void operator()(LHADecoder* d) const { lha_decoder_free(d); }
};

// liblhasa gives a MacLHA file without its MacBinary wrapper, and the CRC
// covers the wrapper: the member's data is decoded once more, whole, from
// the archive file, and checked as liblhasa checks it. UnlhaOk,
// UnlhaEntryFailed or UnlhaCancelled.
int CheckWithWrapper(const LhasaReader& reader, LHAFileHeader& header, const TExtractionRun& run,
                     std::vector<char>& buffer)
{
    MemberData data{&reader.Input(), reader.DataStart(), header.compressed_length};
    const std::unique_ptr<LHADecoder, DecoderFree> decoder(
        lha_decoder_new(lha_decoder_for_name(header.compress_method), &ReadMemberData, &data, header.length));
    if (!decoder)
        return UnlhaEntryFailed;
    for (;;) {
        if (run.Cancelled())
            return UnlhaCancelled;
        if (lha_decoder_read(decoder.get(), reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()) == 0)
            break;
    }
    return lha_decoder_get_length(decoder.get()) == header.length && lha_decoder_get_crc(decoder.get()) == header.crc
               ? UnlhaOk
               : UnlhaEntryFailed;
}

} // namespace

int ExtractWithLhasa(const std::string& archivePath, TExtractionRun& run)
{
    LhasaReader reader(archivePath);
    if (!reader.IsOpen())
        return UnlhaCannotOpen;
    std::vector<char> buffer(64 * 1024);
    int entries = 0;
    while (LHAFileHeader* header = reader.Next()) {
        if (run.Cancelled())
            return UnlhaCancelled;
        ++entries;
        if (IsDirectoryOrLink(*header))
            continue;
        // The name from the header's own bytes: liblhasa's lower-cases
        // MS-DOS names and splits Shift_JIS characters whose second byte
        // is "\".
        const std::optional<std::string> archiveName =
            LhaEntryName(header->raw_data, header->raw_data_len, header->header_level);
        if (!archiveName) {
            run.Fail(UnlhaEntryFailed);
            continue;
        }
        const std::string name = FlattenedName(*archiveName);
        if (name.empty())
            continue;
        if (!Decodable(*header)) {
            run.Fail(UnlhaEntryFailed);
            continue;
        }
        // Refused from its header, before it is decoded even to be checked.
        if (header->length > run.Budget())
            return UnlhaTooLarge;
        const bool mac = header->os_type == LHA_OS_TYPE_MACOS;
        if (mac) {
            const int checked = CheckWithWrapper(reader, *header, run, buffer);
            if (checked == UnlhaCancelled)
                return UnlhaCancelled;
            if (checked != UnlhaOk) {
                run.Fail(checked);
                continue;
            }
        }
        std::uint16_t crc = 0;
        const BlockReader read = [&](const void*& data, std::size_t& size) {
            // 0 is the end of the data and every failure alike; the length
            // and the CRC tell them apart.
            size = lha_reader_read(reader.Get(), buffer.data(), buffer.size());
            data = buffer.data();
            // The archive ends inside the data: damaged, as libarchive says.
            if (size == 0)
                return reader.DataCutShort() ? BlockResult::Damaged : BlockResult::End;
            crc = LhaCrc16(buffer.data(), size, crc);
            return BlockResult::Data;
        };
        const std::uint64_t length = header->length;
        const std::uint16_t expectedCrc = header->crc;
        const auto verify = [&](std::uint64_t written) {
            // Without its wrapper a MacLHA file is shorter; it was checked
            // with it.
            return mac ? written <= length : written == length && crc == expectedCrc;
        };
        const int entryResult = run.Write(name, length, read, verify, header->timestamp);
        if (entryResult == UnlhaDamaged || entryResult == UnlhaTooLarge || entryResult == UnlhaCancelled)
            return entryResult;
    }
    if (!reader.EndedCleanly())
        return entries + reader.Skipped() == 0 ? UnlhaCannotOpen : UnlhaDamaged;
    return UnlhaOk;
}

} // namespace orvel
