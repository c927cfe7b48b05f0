/*
 * Folds text so that letter case and character width no longer matter, then finds records by plain
 * substring search on the folded form. Index folds four fields of each record into one long string
 * and notes where each record starts; Find folds the query by the same routine and searches the
 * slice of each candidate. Index has to run first, and again after the catalogue changes, since
 * Find sees only what was folded then.
 */
#include "app/catalogue_finder.h"

#include <array>

namespace orvel {

namespace {

// Ends each folded field: a control character, which a query never holds.
constexpr char FieldEnd = '\x1F';

// Full-width katakana for the half-width forms U+FF61 to U+FF9F.
constexpr std::array<char16_t, 63> HalfWidthKatakana = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
    u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ',
    u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};

// The kana with its voiced (dakuten) or semi-voiced (handakuten) mark, or
// 0 when there is none.
char16_t WithSoundMark(char16_t kana, bool semiVoiced)
{
    if (kana == u'ウ' && !semiVoiced)
        return u'ヴ';
    // ハ U+30CF, バ U+30D0 and パ U+30D1 stand side by side, as do the other four trios, so the
    // voiced form is one code on and the semi-voiced two.
    const bool ha = kana == u'ハ' || kana == u'ヒ' || kana == u'フ' || kana == u'ヘ' || kana == u'ホ';
    if (semiVoiced)
        return ha ? static_cast<char16_t>(kana + 2) : 0;
    // From カ to チ the plain kana have odd codes, each followed by its voiced form: カ U+30AB gives
    // ガ U+30AC. The small ッ (U+30C3) then shifts the pattern, so ツ, テ and ト are even, and ッ itself
    // gets 0.
    const bool voiceable = (kana >= u'カ' && kana <= u'ト' && (kana <= u'チ' ? kana % 2 == 1 : kana % 2 == 0)) || ha;
    return voiceable ? static_cast<char16_t>(kana + 1) : 0;
}

// Writes one to three bytes, so c must lie below U+10000.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void FoldInto(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            // Control characters go: a query never matches across fields.
            if (b >= 0x20)
                out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            ++p;
            continue;
        }
        // Three-byte forms: U+3000, U+FF01 to U+FF9F.
        if (b == 0xE3 && end - p >= 3 && p[1] == 0x80 && p[2] == 0x80) {
            out += ' ';
            p += 3;
            continue;
        }
        // These second bytes cover U+FF00 to U+FFBF; the range tests below pick what is folded. Ａ
        // is EF BC A1, decodes to U+FF21, maps to 0x41 and comes out as a.
        if (b == 0xEF && end - p >= 3 && (p[1] == 0xBC || p[1] == 0xBD || p[1] == 0xBE)) {
            const char32_t c = static_cast<char32_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            if (c >= 0xFF01 && c <= 0xFF5E) {
                const auto ascii = static_cast<unsigned char>(c - 0xFF01 + 0x21);
                out += static_cast<char>(ascii >= 'A' && ascii <= 'Z' ? ascii + ('a' - 'A') : ascii);
                p += 3;
                continue;
            }
            if (c >= 0xFF61 && c <= 0xFF9F) {
                char16_t kana = HalfWidthKatakana[c - 0xFF61];
                p += 3;
                // A sound mark after it joins it: ﾞ is U+FF9E, ﾟ U+FF9F.
                if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBE && (p[2] == 0x9E || p[2] == 0x9F)) {
                    // 0 means the pair has no joined form: the mark is then left unread, and the
                    // next round writes it as a character of its own.
                    if (const char16_t joined = WithSoundMark(kana, p[2] == 0x9F)) {
                        kana = joined;
                        p += 3;
                    }
                }
                AppendUtf8(out, kana);
                continue;
            }
        }
        out += static_cast<char>(b);
        ++p;
    }
}

} // namespace

std::string FoldForFinding(std::string_view utf8)
{
    std::string folded;
    // Folding never lengthens text: full-width ASCII shrinks from three bytes to one, and katakana
    // keep three.
    folded.reserve(utf8.size());
    FoldInto(folded, utf8);
    return folded;
}

void TCatalogueFinder::Index(const TOrvelDatabase& catalogue)
{
    keys_.clear();
    starts_.clear();
    starts_.reserve(static_cast<std::size_t>(catalogue.Count()) + 1);
    for (int i = 0; i < catalogue.Count(); ++i) {
        starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
        const TOrvelDBRecord& record = catalogue.GetRecord(i);
        for (const int field : {Title, Author, Genre, File}) {
            FoldInto(keys_, record.GetField(field));
            keys_ += FieldEnd;
        }
    }
    // One extra start closes the last record, so that Find can read starts_[i + 1] for it too.
    starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
}

std::vector<int> TCatalogueFinder::Find(std::string_view query, const std::vector<int>& order) const
{
    const std::string folded = FoldForFinding(query);
    if (folded.empty())
        return order;
    std::vector<int> found;
    const std::string_view keys = keys_;
    for (const int i : order) {
        const std::size_t start = starts_[static_cast<std::size_t>(i)];
        const std::string_view key = keys.substr(start, starts_[static_cast<std::size_t>(i) + 1] - start);
        if (key.find(folded) != std::string_view::npos)
            found.push_back(i);
    }
    return found;
}

} // namespace orvel
