#pragma once

#include <string>
#include <string_view>

namespace orvel {

// Walks the lines of a text. A line ends at CR LF, at a lone CR or at a lone
// LF; a last line without a line end is a line too, and an empty text has
// none. The catalogue file, the listing pages and the file pane's texts are
// all read this way.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size())
    {
    }

    // The next line, without its line end; false after the last one.
    bool Next(std::string_view& line)
    {
        if (p_ >= end_)
            return false;
        const char* q = p_;
        while (q < end_ && *q != '\n' && *q != '\r')
            ++q;
        line = std::string_view(p_, static_cast<std::size_t>(q - p_));
        if (q < end_ && *q == '\r' && q + 1 < end_ && q[1] == '\n')
            ++q;
        p_ = q < end_ ? q + 1 : end_;
        return true;
    }

    // Bytes of the text read so far, line ends included.
    std::size_t Offset() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
};

// The lines of a text joined again, each followed by CR LF.
inline std::string JoinLinesCrLf(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size() + text.size() / 16 + 2);
    TLineReader lines(text);
    for (std::string_view line; lines.Next(line);) {
        joined.append(line);
        joined += "\r\n";
    }
    return joined;
}

} // namespace orvel
