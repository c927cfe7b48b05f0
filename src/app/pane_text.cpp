#include "app/pane_text.h"

#include "base/atomic_file.h"
#include "base/text_lines.h"
#include "catalogue/sjis_to_utf8.h"
#include "update/html_text.h"

namespace orvel {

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
