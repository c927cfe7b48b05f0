#include "fetch/lha_names.h"

#include <QString>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace orvel {

namespace {

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// The headers a name can come from.
struct NameParts {
    std::optional<std::string_view> name;  // the name field or header 0x01
    std::optional<std::string_view> utf16; // header 0x44
    std::uint32_t codePage = 0;            // header 0x46
};

// Walks the extended headers from offset, where the size of the first one
// stands; sizes are fieldSize bytes and count the whole header.
void ReadExtendedHeaders(const std::uint8_t* raw, std::size_t length, std::size_t offset, int fieldSize,
                         NameParts& parts)
{
    const auto size = static_cast<std::size_t>(fieldSize);
    while (offset + size <= length) {
        const std::size_t headerSize = LittleEndian(raw + offset, fieldSize);
        if (headerSize == 0 || headerSize < size + 1 || headerSize > length - offset)
            return;
        const std::uint8_t type = raw[offset + size];
        const std::string_view data(reinterpret_cast<const char*>(raw + offset + size + 1), headerSize - size - 1);
        switch (type) {
        case 0x01: parts.name = data; break;
        case 0x44: parts.utf16 = data; break;
        case 0x46:
            if (data.size() == 4)
                parts.codePage = LittleEndian(reinterpret_cast<const std::uint8_t*>(data.data()), 4);
            break;
        default: break;
        }
        offset += headerSize;
    }
}

bool IsUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8() ==
           QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view bytes)
{
    struct Converter {
        iconv_t cd = iconv_open("UTF-8", "CP932");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    };
    thread_local Converter converter;
    if (converter.cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    if (iconv(converter.cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(converter.cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> LhaEntryName(const std::uint8_t* raw, std::size_t length, int level)
{
    NameParts parts;
    if (level == 0 || level == 1) {
        // Size, checksum, method, sizes, time, attribute, level, name length.
        if (length < 22 || 22 + std::size_t{raw[21]} > length)
            return std::nullopt;
        parts.name = std::string_view(reinterpret_cast<const char*>(raw + 22), raw[21]);
        // The base header is raw[0] + 2 bytes; its last two give the size of
        // the first extended header.
        if (level == 1 && std::size_t{raw[0]} + 2 <= length)
            ReadExtendedHeaders(raw, length, raw[0], 2, parts);
    } else if (level == 2) {
        ReadExtendedHeaders(raw, length, 24, 2, parts);
    } else if (level == 3) {
        ReadExtendedHeaders(raw, length, 28, 4, parts);
    } else {
        return std::nullopt;
    }

    // A name ends at its first NUL: MorphOS LHA keeps a file's comment
    // after it, and libarchive and liblhasa read names as C strings.
    if (parts.utf16) {
        const std::string_view bytes = *parts.utf16;
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                             static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
        units.resize(std::min(units.size(), units.find(u'\0')));
        // Surrogates only in pairs, or the name is no text.
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (QChar::isHighSurrogate(units[i]) && i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1]))
                ++i;
            else if (QChar::isSurrogate(units[i]))
                return std::nullopt;
        }
        return QString::fromStdU16String(units).toStdString();
    }
    if (!parts.name)
        return std::nullopt;
    parts.name = parts.name->substr(0, parts.name->find('\0'));
    if (parts.codePage == 65001)
        return IsUtf8(*parts.name) ? std::optional<std::string>(std::string(*parts.name)) : std::nullopt;
    return Cp932ToUtf8(*parts.name);
}

std::uint16_t LhaCrc16(const void* data, std::size_t size, std::uint16_t crc)
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned n = 0; n < 256; ++n) {
            unsigned c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[n] = static_cast<std::uint16_t>(c);
        }
        return t;
    }();
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ p[i]) & 0xFF]);
    return crc;
}

} // namespace orvel
