#pragma once

#include <cstddef>
#include <string>

namespace orvel {

// What the file pane shows of one file at most. The window's thread reads,
// converts and lays out what it shows, so no file may freeze it: the bytes
// read, the lines and the length of each line are all bounded (Qt lays out
// a line without break points in time that grows with its square, and each
// line costs it a few microseconds). Real readmes and scores are a few KiB.
struct TPaneLimits {
    std::size_t bytes = 2 * 1024 * 1024;
    std::size_t lines = 20000;
    std::size_t lineBytes = 4096;
};

// The text of a Shift_JIS file as the file pane shows it: its lines joined
// with CR LF and converted to UTF-8. A line longer than the limit shows its
// first limits.lineBytes and ends with a note of how long it is; of a file
// past the byte or line limit only the first lines are shown, followed by a
// line saying that the rest is not. Throws TOrvelError when the file cannot
// be read.
std::string PaneText(const std::string& path, const TPaneLimits& limits = {});

} // namespace orvel
