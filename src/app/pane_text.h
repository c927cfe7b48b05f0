#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

// The file pane shows at most this much of a text file: the window's thread
// reads, converts and lays out what it shows, so a huge file must not
// freeze it. Real readmes and scores are a few KiB.
inline constexpr std::size_t PaneTextLimit = 2 * 1024 * 1024;

// The text of a Shift_JIS file as the file pane shows it: its lines joined
// with CR LF and converted to UTF-8. Of a file larger than limit, only the
// lines within the first limit bytes are shown, followed by a line saying
// that the rest is not. Throws OrvelError when the file cannot be read.
std::string PaneText(const std::string& path, std::size_t limit = PaneTextLimit);

} // namespace orvel
