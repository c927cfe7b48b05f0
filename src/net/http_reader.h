#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {

// Reads one HTTP/1.x answer from the bytes a connection delivers, in
// whatever pieces they come: the status line and headers, then the body as
// the headers frame it (a length, chunks, or the connection's end).
// Interim answers (100 Continue) are passed over. An answer cannot make it
// hold more than a bounded head: a status line and headers past 64 KiB, a
// chunk line past 1 KiB, a length or chunk size that is no number, two
// lengths that differ, or a first line that is no HTTP status make the
// answer malformed, and it stays so.
class THttpReader {
public:
    enum class Event {
        NeedMore,  // every byte so far is read
        Headers,   // the status and headers are known
        Body,      // Block() holds the next piece of the body
        Complete,  // the body has ended
        Malformed, // no HTTP answer, or one whose framing is broken
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    static constexpr std::size_t MaxHeadBytes = 64 * 1024;
    static constexpr std::size_t MaxChunkLineBytes = 1024;

    // More bytes, as they came. A Block() from before is no longer valid.
    void Append(std::string_view bytes);
    // The connection has ended: a body that runs until then is complete.
    void EndOfInput() { ended_ = true; }
    // What the bytes so far give next.
    Event Next();

    std::string_view Block() const { return block_; }
    // Any byte of an answer has come.
    bool Started() const { return started_; }
    bool HeadersDone() const { return headersDone_; }
    int Status() const { return status_; }
    std::string_view ReasonPhrase() const { return reason_; }
    // The first header of that name (in any case), empty when none.
    std::string_view Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    Framing BodyFraming() const { return framing_; }
    // The announced body size, -1 when the body is not framed by a length.
    std::int64_t ContentLength() const { return framing_ == Framing::Length ? contentLength_ : -1; }
    std::int64_t BodyBytes() const { return bodyBytes_; }
    // After Complete: the server keeps the connection for another request,
    // and nothing came after the answer.
    bool Reusable() const;
    // Bytes held and not yet read (bounded while the head is read).
    std::size_t Buffered() const { return buffer_.size() - pos_; }

private:
    enum class Phase { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Ending, Done, Bad };

    Event Line(std::string_view line);
    Event HeadEnded();
    Event Bad()
    {
        phase_ = Phase::Bad;
        return Event::Malformed;
    }

    std::string buffer_;
    std::size_t pos_ = 0;
    // Bytes after pos_ searched for the end of a line without finding it.
    std::size_t searched_ = 0;
    std::string_view block_;
    Phase phase_ = Phase::StatusLine;
    bool ended_ = false;
    bool started_ = false;
    bool headersDone_ = false;
    std::size_t headBytes_ = 0;
    int version_ = 1; // HTTP/1.x
    int status_ = 0;
    std::string reason_;
    std::vector<std::pair<std::string, std::string>> headers_;
    Framing framing_ = Framing::None;
    std::int64_t contentLength_ = -1;
    std::int64_t chunkLeft_ = 0;
    std::int64_t bodyBytes_ = 0;
    bool leftover_ = false;
};

} // namespace orvel
