#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// A byte stream with read, write, seek and size, 32-bit like the streams the
// program's file formats and dialogs were built around.
class TStream {
public:
    virtual ~TStream() = default;

    virtual std::int64_t GetSize() const = 0;
    virtual void SetSize(std::int32_t newSize) = 0;
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    // Origin 0: from the start, 1: from the position, 2: from the end.
    virtual std::int32_t Seek(std::int32_t offset, std::uint16_t origin) = 0;

    std::int32_t GetPosition() { return Seek(0, 1); }
    void SetPosition(std::int32_t position) { Seek(position, 0); }

    // Throws TOrvelError "Stream write error" on a short write.
    void WriteAll(const void* buffer, std::int32_t count);
    // Throws TOrvelError "Stream read error" on a short read.
    void ReadAll(void* buffer, std::int32_t count);
};

// The in-memory stream a download dialog receives one response body into.
// It grows by at least a quarter, in 100 KiB blocks, and never past
// 2 GiB - 1 bytes.
class TDownloadSTream : public TStream {
public:
    TDownloadSTream() = default;
    TDownloadSTream(const TDownloadSTream&) = delete;
    TDownloadSTream& operator=(const TDownloadSTream&) = delete;
    ~TDownloadSTream() override;

    std::int64_t GetSize() const override { return size_; }
    void SetSize(std::int32_t newSize) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::uint16_t origin) override;

    // Empties the stream and releases its block.
    void Clear();
    // Empties the stream and keeps its block for the next body.
    void Empty();
    // Throws TOrvelError "Out of memory while expanding memory stream".
    void SetCapacity(std::int32_t newCapacity);
    // Writes the content to destination; the position is not used.
    void SaveToStream(TStream& destination) const;
    // Replaces the file with the content, atomically. Throws TOrvelError
    // "Unable to create file "<path>"".
    void SaveToFile(const std::string& fileName) const;

    const char* Memory() const { return memory_; }
    std::int32_t GetCapacity() const { return capacity_; }

protected:
    // The growth policy: returns the block for a requested capacity, which
    // it may adjust.
    virtual char* Reallocate(std::int32_t& newCapacity);

private:
    std::int32_t capacity_ = 0;
    char* memory_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t position_ = 0;
};

} // namespace orvel
