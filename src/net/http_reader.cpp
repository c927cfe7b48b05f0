/*
 * Parses an HTTP/1.x answer piece by piece, however the network happens to cut it. Append adds
 * received bytes, and Next is then called again and again until it returns NeedMore, handing out
 * the headers, blocks of body and the completion as separate events. Both share buffer_ and pos_,
 * the place read up to, while phase_ says what the next byte belongs to. Line takes the answer's
 * lines one at a time, and HeadEnded decides from the headers how the body's end will be
 * recognised.
 */
#include "net/http_reader.h"

#include "base/ascii.h"
#include "net/html_text.h"

#include <algorithm>

namespace orvel {

namespace {

std::string_view Trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "123" -> 123; -1 for anything but digits, or past what a body may be.
std::int64_t DecimalLength(std::string_view text)
{
    // Eighteen digits always fit in 64 signed bits, so the sum below needs no overflow check.
    // Leading zeros count towards the limit.
    if (text.empty() || text.size() > 18)
        return -1;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A chunk's size line ("1a2b;name=value"); -1 when it is none.
std::int64_t ChunkLength(std::string_view line)
{
    // Without a semicolon, find gives npos and the whole line is taken. "1a2b;name=value" leaves
    // "1a2b", which is 6699.
    const std::string_view digits = Trimmed(line.substr(0, line.find(';')));
    // Fifteen hex digits are 60 bits, so the value can't overflow or turn negative and be mistaken
    // for the -1 of a failure.
    if (digits.empty() || digits.size() > 15)
        return -1;
    std::int64_t value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

void THttpReader::Append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    started_ = true;
    // The last block is a view into buffer_, which the erase and append below may move or
    // overwrite. A caller must be done with it, or have copied it, before appending.
    block_ = {};
    // What was read goes; the rest moves to the front.
    if (pos_ > 0) {
        // searched_ counts from pos_, not from the buffer's start, so it stays right after this
        // shift.
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    buffer_.append(bytes);
}

// The first header of that name wins. An absent header and one with an empty value both give an
// empty view; HasHeader tells them apart.
std::string_view THttpReader::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers_)
        if (EqualsNoCase(key, name))
            return value;
    return {};
}

bool THttpReader::HasHeader(std::string_view name) const
{
    return std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

bool THttpReader::Reusable() const
{
    // Bytes beyond the answer would be taken for the start of the next one. A body that ran until
    // the close has used up its connection, and after 101 the connection no longer speaks HTTP.
    if (phase_ != Phase::Done || leftover_ || pos_ < buffer_.size() || framing_ == Framing::UntilClose ||
        status_ == 101)
        return false;
    const std::string_view connection = Header("Connection");
    // HTTP/1.1 keeps a connection unless told to close it; HTTP/1.0 closes it unless told to keep
    // it.
    return version_ == 1 ? !ContainsNoCase("close", connection) : ContainsNoCase("keep-alive", connection);
}

THttpReader::Event THttpReader::Next()
{
    block_ = {};
    for (;;) {
        switch (phase_) {
        case Phase::Bad: return Event::Malformed;
        case Phase::Done: leftover_ = leftover_ || pos_ < buffer_.size(); return Event::NeedMore;
        // Completion has a call of its own, because the call before it may have returned the last
        // block. Moving on to Done makes it come only once.
        case Phase::Ending:
            phase_ = Phase::Done;
            leftover_ = pos_ < buffer_.size();
            return Event::Complete;
        case Phase::Body:
        case Phase::ChunkData: {
            const auto available = static_cast<std::int64_t>(buffer_.size() - pos_);
            if (available == 0) {
                // Only a body without a stated length may end with the connection. One with a
                // length or in chunks stays at NeedMore, so a body cut short never gives Complete.
                if (ended_ && framing_ == Framing::UntilClose) {
                    phase_ = Phase::Ending;
                    continue;
                }
                return Event::NeedMore;
            }
            // Take no more than the body or chunk still lacks. With a length of 10, 7 bytes read
            // and 5 waiting, n is 3 and the other 2 stay in the buffer as surplus.
            std::int64_t n = available;
            if (framing_ == Framing::Length)
                n = std::min(n, contentLength_ - bodyBytes_);
            else if (framing_ == Framing::Chunked)
                n = std::min(n, chunkLeft_);
            block_ = std::string_view(buffer_.data() + pos_, static_cast<std::size_t>(n));
            pos_ += static_cast<std::size_t>(n);
            bodyBytes_ += n;
            if (framing_ == Framing::Chunked) {
                chunkLeft_ -= n;
                if (chunkLeft_ == 0)
                    phase_ = Phase::ChunkEnd;
            } else if (framing_ == Framing::Length && bodyBytes_ == contentLength_) {
                phase_ = Phase::Ending;
            }
            return Event::Body;
        }
        default: {
            // A line: the status, a header, a chunk's size or its end, a
            // trailer.
            const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
            // An answer that does not begin as HTTP's do is told at once.
            if (phase_ == Phase::StatusLine && !rest.empty() && rest.front() != '\r' && rest.front() != '\n') {
                // Only as many characters as have arrived are compared: "HT" passes and waits for
                // more, "<h" fails without waiting for a line feed.
                const std::string_view start = rest.substr(0, 5);
                if (std::string_view("HTTP/").substr(0, start.size()) != start)
                    return Bad();
            }
            const bool inHead = phase_ == Phase::StatusLine || phase_ == Phase::Headers || phase_ == Phase::Trailer;
            // headBytes_ runs on through interim answers and trailers, so they share one
            // allowance. It grows only after the check below, which keeps this subtraction from
            // going under zero.
            const std::size_t limit = inHead ? MaxHeadBytes - headBytes_ : MaxChunkLineBytes;
            // A line that comes a byte at a time is searched once, not again
            // from its start with every byte.
            const std::size_t lineFeed = rest.find('\n', searched_);
            if (lineFeed == std::string_view::npos) {
                searched_ = rest.size();
                return rest.size() > limit ? Bad() : Event::NeedMore;
            }
            searched_ = 0;
            if (lineFeed + 1 > limit)
                return Bad();
            if (inHead)
                headBytes_ += lineFeed + 1;
            std::string_view line = rest.substr(0, lineFeed);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Moved before the line is handled, so that a body starts right after the blank line.
            // The view stays valid, as Line leaves buffer_ alone.
            pos_ += lineFeed + 1;
            if (const Event e = Line(line); e != Event::NeedMore)
                return e;
            break;
        }
        }
    }
}

// NeedMore: the line is read, go on.
THttpReader::Event THttpReader::Line(std::string_view line)
{
    switch (phase_) {
    case Phase::StatusLine: {
        if (line.empty())
            return Event::NeedMore; // an empty line before the status is allowed
        // "HTTP/1.1 200 OK", the words may be missing.
        if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[7] < '0' || line[7] > '9' || line[8] != ' ' ||
            (line.size() > 12 && line[12] != ' '))
            return Bad();
        const std::int64_t code = DecimalLength(line.substr(9, 3));
        // Catches both the -1 of a code that isn't all digits and numbers such as 099.
        if (code < 100)
            return Bad();
        version_ = line[7] == '0' ? 0 : 1;
        status_ = static_cast<int>(code);
        // A line of just "HTTP/1.1 200" has 12 characters, and substr from 13 would throw; the
        // minimum gives empty words instead.
        reason_ = std::string(Trimmed(line.substr(std::min<std::size_t>(line.size(), 13))));
        headers_.clear();
        phase_ = Phase::Headers;
        return Event::NeedMore;
    }
    case Phase::Headers: {
        if (line.empty())
            return HeadEnded();
        if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
            headers_.back().second += ' ';
            headers_.back().second += Trimmed(line); // a folded line
            return Event::NeedMore;
        }
        const std::size_t colon = line.find(':');
        const std::string_view name =
            colon == std::string_view::npos ? std::string_view() : Trimmed(line.substr(0, colon));
        // A line without a colon ends here too, so colon is a real position below.
        if (name.empty())
            return Bad();
        headers_.emplace_back(std::string(name), std::string(Trimmed(line.substr(colon + 1))));
        return Event::NeedMore;
    }
    case Phase::ChunkSize:
        chunkLeft_ = ChunkLength(line);
        if (chunkLeft_ < 0)
            return Bad();
        // A chunk of size 0 is the last; trailer lines may follow it up to an empty line, and they
        // are read but not kept.
        phase_ = chunkLeft_ == 0 ? Phase::Trailer : Phase::ChunkData;
        return Event::NeedMore;
    case Phase::ChunkEnd:
        // The line break after a chunk's data. Anything else there means the stated size didn't
        // match.
        if (!line.empty())
            return Bad();
        phase_ = Phase::ChunkSize;
        return Event::NeedMore;
    case Phase::Trailer:
        if (line.empty())
            phase_ = Phase::Ending;
        return Event::NeedMore;
    default: return Event::NeedMore;
    }
}

THttpReader::Event THttpReader::HeadEnded()
{
    // An interim answer (100 Continue) is followed by the real one.
    if (status_ < 200 && status_ != 101) {
        phase_ = Phase::StatusLine;
        status_ = 0;
        reason_.clear();
        headers_.clear();
        return Event::NeedMore;
    }
    contentLength_ = -1;
    // Chunked framing goes before any Content-Length, which is then ignored, and contentLength_
    // stays -1.
    if (ContainsNoCase("chunked", Header("Transfer-Encoding"))) {
        framing_ = Framing::Chunked;
    } else if (HasHeader("Content-Length")) {
        // Equal repeats pass: 5 and 5 give 5, while 5 and 6 are malformed.
        for (const auto& [name, value] : headers_) {
            if (!EqualsNoCase(name, "Content-Length"))
                continue;
            const std::int64_t length = DecimalLength(value);
            // Two lengths that differ leave the body's end unknown.
            if (length < 0 || (contentLength_ >= 0 && length != contentLength_))
                return Bad();
            contentLength_ = length;
        }
        framing_ = Framing::Length;
    } else {
        framing_ = Framing::UntilClose;
    }
    // These answers have no body whatever their headers announce, so waiting for one would never
    // end.
    if (status_ == 204 || status_ == 304 || status_ == 101)
        framing_ = Framing::None;
    headersDone_ = true;
    switch (framing_) {
    case Framing::None: phase_ = Phase::Ending; break;
    // A length of 0 skips Body, which would find nothing to read and keep asking for more.
    case Framing::Length: phase_ = contentLength_ == 0 ? Phase::Ending : Phase::Body; break;
    case Framing::Chunked: phase_ = Phase::ChunkSize; break;
    case Framing::UntilClose: phase_ = Phase::Body; break;
    }
    return Event::Headers;
}

} // namespace orvel
