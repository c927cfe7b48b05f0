#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orvel {

// A name that names one file of a folder and nothing else: not empty, not
// "." or "..", no separator of either system ("/", "\" or ":") and no
// control character. Catalogue File names and archive entry names come from
// outside: only such names become paths.
inline bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':';
    });
}

// The name of the folder a piece is extracted into: the file-name part of
// its File (after the last "\", "/" or ":") without its extension (from the
// last "."). Empty when that is no plain name, which would lead out of the
// music folder (an empty part, "." or "..").
inline std::string PieceFolderName(std::string_view file)
{
    if (const std::size_t p = file.find_last_of("\\/:"); p != std::string_view::npos)
        file.remove_prefix(p + 1);
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos)
        file = file.substr(0, dot);
    return IsPlainName(file) ? std::string(file) : std::string();
}

} // namespace orvel
