#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// The name an LHA header gives its entry, read from the header's own bytes
// (raw, rawLength, as the archive holds them; level 0 to 3) and turned into
// UTF-8 the way libarchive reads it: the UTF-16 name (extended header 0x44)
// when there is one, else the name field (level 0 and 1) or the name header
// (0x01) in the header's code page (0x46: 65001 is UTF-8) or else code page
// 932. The name ends at its first NUL (what follows is a comment). Folders
// stay in the name, with the archive's separators. nullopt when the header
// holds no name, or one that does not convert.
std::optional<std::string> LhaEntryName(const std::uint8_t* raw, std::size_t rawLength, int level);

// Code page 932 (Shift_JIS with Microsoft's and NEC's additions) to UTF-8;
// nullopt for bytes that are no text of that code page.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

// The CRC-16 that LHA keeps for each entry's data (reflected 0xA001,
// starting at 0), continued from crc.
std::uint16_t LhaCrc16(const void* data, std::size_t size, std::uint16_t crc = 0);

} // namespace orvel
