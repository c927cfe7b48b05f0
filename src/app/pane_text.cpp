#include "app/pane_text.h"

#include "catalogue/atomic_file.h"
#include "catalogue/sjis_to_utf8.h"
#include "update/html_text.h"

namespace orvel {

std::string JoinLinesCrLf(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size() + text.size() / 16 + 2);
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t q = p;
        while (q < text.size() && text[q] != '\r' && text[q] != '\n')
            ++q;
        joined.append(text.substr(p, q - p));
        joined += "\r\n";
        if (q < text.size() && text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n')
            ++q;
        p = q + 1;
    }
    return joined;
}

std::string PaneText(const std::string& path, std::size_t limit)
{
    std::uint64_t size = 0;
    std::string bytes = ReadFileStart(path, limit, size);
    const bool cut = size > bytes.size();
    if (cut) {
        // Cut at the last line end, so that no character is split in two.
        const std::size_t end = bytes.find_last_of("\r\n");
        if (end != std::string::npos)
            bytes.resize(end + 1);
    }
    std::string text = SjisToUtf8(JoinLinesCrLf(bytes));
    if (cut)
        text += "[Only the first " + GroupThousands(std::to_string(bytes.size())) + " of " +
                GroupThousands(std::to_string(size)) + " bytes of this file are shown.]\r\n";
    return text;
}

} // namespace orvel
