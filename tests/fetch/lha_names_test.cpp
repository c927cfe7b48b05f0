#include "fetch/lha_names.h"

#include "fetch/extract_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittleEndian(Bytes& out, std::size_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A level 2 or 3 header: the base header, then each extended header as
// type and data, each followed by the size of the next.
Bytes Header(int level, const std::vector<std::pair<int, std::string>>& extended)
{
    const int field = level == 3 ? 4 : 2;
    Bytes raw(level == 3 ? 28 : 24, 0);
    raw[20] = static_cast<std::uint8_t>(level);
    const auto size = [field](const std::pair<int, std::string>& e) { return 1 + e.second.size() + field; };
    PutLittleEndian(raw, extended.empty() ? 0 : size(extended.front()), field);
    for (std::size_t i = 0; i < extended.size(); ++i) {
        raw.push_back(static_cast<std::uint8_t>(extended[i].first));
        raw.insert(raw.end(), extended[i].second.begin(), extended[i].second.end());
        PutLittleEndian(raw, i + 1 < extended.size() ? size(extended[i + 1]) : 0, field);
    }
    return raw;
}

// A level 0 or 1 header whose name field holds name; level 1 then has the
// extended headers given.
Bytes OldHeader(int level, const std::string& name, const std::vector<std::pair<int, std::string>>& extended = {})
{
    Bytes raw(22, 0);
    raw[20] = static_cast<std::uint8_t>(level);
    raw[21] = static_cast<std::uint8_t>(name.size());
    raw.insert(raw.end(), name.begin(), name.end());
    PutLittleEndian(raw, 0, 2); // CRC
    if (level == 1) {
        raw.push_back('M');
        const Bytes rest = Header(2, extended); // the same chain, after a base of its own
        raw.insert(raw.end(), rest.begin() + 24, rest.end());
    }
    raw[0] = static_cast<std::uint8_t>(level == 1 ? 22 + name.size() + 3 + 2 - 2 : raw.size() - 2);
    return raw;
}

Bytes Cut(Bytes raw, std::size_t length)
{
    raw.resize(length);
    return raw;
}

std::string Le16(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(LhaNames, NamesAsLibarchiveReadsThem)
{
    const std::string hyo = "\x95\x5C.txt"; // 表.txt in code page 932
    struct Case {
        const char* what;
        Bytes raw;
        int level;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"level 0, code page 932, folders kept", OldHeader(0, "\x95\x88\x96\xCA\\" + hyo), 0, "譜面\\表.txt"},
        {"level 0, capitals as written", OldHeader(0, "README.TXT"), 0, "README.TXT"},
        {"level 1, its name header wins", OldHeader(1, "old.txt", {{0x01, hyo}}), 1, "表.txt"},
        {"level 2", Header(2, {{0x00, "\x00\x00"}, {0x01, hyo}, {0x02, "dir\xFF"}}), 2, "表.txt"},
        {"level 3", Header(3, {{0x01, hyo}}), 3, "表.txt"},
        {"UTF-16 before code page 932", Header(2, {{0x01, "x.txt"}, {0x44, Le16(u"ÜÖ.txt")}}), 2, "ÜÖ.txt"},
        {"code page 65001", Header(2, {{0x46, std::string("\xE9\xFD\x00\x00", 4)}, {0x01, "\xE6\x9B\xB2.mus"}}), 2,
         "曲.mus"},
        {"a lone surrogate", Header(2, {{0x44, Le16(std::u16string(1, u'\xD800') + u"a")}}), 2, std::nullopt},
        {"not code page 932", Header(2, {{0x01, "\x81\xFF\x81"}}), 2, std::nullopt},
        {"not UTF-8", Header(2, {{0x46, std::string("\xE9\xFD\x00\x00", 4)}, {0x01, "\x95\x5C"}}), 2, std::nullopt},
        {"no name", Header(2, {{0x02, "dir\xFF"}}), 2, std::nullopt},
        {"a chain that runs past the header",
         Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 0, 1, 'a', 'b'}, 2,
         std::nullopt},
        // The name's length says 3; the header holds 2 of it.
        {"a name field past the header", Cut(OldHeader(0, "abc"), 24), 0, std::nullopt},
        {"level 4", Header(2, {{0x01, "x"}}), 4, std::nullopt},
        // A name ends at its first NUL; MorphOS LHA keeps a comment after it.
        {"level 0, a comment", OldHeader(0, std::string("tune.mus\0A comment \x81", 20)), 0, "tune.mus"},
        {"level 1, a comment", OldHeader(1, std::string("tune.mus\0note", 13)), 1, "tune.mus"},
        {"level 2, a comment", Header(2, {{0x01, std::string("\x95\x5C.txt\0\xFF\xFF", 8)}}), 2, "表.txt"},
        {"level 3, a comment", Header(3, {{0x01, std::string("a.txt\0b", 7)}}), 3, "a.txt"},
        {"UTF-16, a comment", Header(2, {{0x44, Le16(std::u16string(u"ÜÖ.txt\0\xD800"))}}), 2, "ÜÖ.txt"},
        {"only a comment", OldHeader(0, std::string("\0note", 5)), 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LhaEntryName(c.raw.data(), c.raw.size(), c.level), c.name) << c.what;
    }
}

TEST(LhaNames, AFileTakesTheLastPartOfItsName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"tune.mus", "tune.mus"},
        {"scores/tune.mus", "tune.mus"},
        {"..\\..\\tune.mus", "tune.mus"},
        // A drive or an Amiga volume, as a piece's folder name drops it.
        {"C:tune.mus", "tune.mus"},
        {"C:\\MUSIC\\TUNE.MUS", "TUNE.MUS"},
        {"Work:scores/tune.mus", "tune.mus"},
        {"DH0:", ""},
        {"scores/", ""},
        {"..", ""},
        {"bell\x07.txt", ""},
        // The extraction's own temporaries; other hidden names are files.
        {".unlha-123-4.tmp", ""},
        {".unlha-notes.tmp", ".unlha-notes.tmp"},
    };
    for (const auto& [archiveName, name] : cases)
        EXPECT_EQ(FlattenedName(archiveName), name) << archiveName;
}

TEST(LhaNames, CrcOfLha)
{
    // The check value of CRC-16/ARC.
    EXPECT_EQ(LhaCrc16("123456789", 9), 0xBB3D);
    EXPECT_EQ(LhaCrc16("56789", 5, LhaCrc16("1234", 4)), 0xBB3D);
    EXPECT_EQ(LhaCrc16("", 0), 0);
}

} // namespace
} // namespace orvel
