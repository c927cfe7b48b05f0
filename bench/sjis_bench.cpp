#include "catalogue/sjis_to_utf8.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Whole-buffer glibc conversion; empty on failure. The output is sized
// like SjisToUtf8's, which suffices for input without 0x5C and 0x7E
// (glibc widens those to U+00A5 and U+203E).
std::string iconvConvert(iconv_t cd, const std::string& in)
{
    std::string out(in.size() + in.size() / 2 + 16, '\0');
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - dstLeft);
    return out;
}

struct Codes {
    std::vector<std::string> kana, kanji, symbols;
};

// Table codes that glibc converts to the same characters, so both
// converters see only input they accept and produce identical output.
Codes sharedCodes()
{
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    Codes codes;
    for (int r = 0; r < 39; ++r) {
        for (int t = 0x40; t <= 0xFC; ++t) {
            const std::string code{static_cast<char>(int{SjisLeadBytes[r]}), static_cast<char>(t)};
            const std::string ours = SjisToUtf8(code);
            if (ours.empty() || iconvConvert(cd, code) != ours)
                continue;
            const int lead = int{SjisLeadBytes[r]};
            if ((lead == 0x82 && t >= 0x9F) || (lead == 0x83 && t <= 0x96)) // hiragana, katakana
                codes.kana.push_back(code);
            else if (lead == 0x81)
                codes.symbols.push_back(code);
            else if (lead >= 0x88)
                codes.kanji.push_back(code);
        }
    }
    iconv_close(cd);
    return codes;
}

// Deterministic catalogue-like text: lines of kana and kanji words, ASCII
// words and separators; about 60% of the characters are two-byte.
const std::string& sampleText()
{
    static const std::string text = [] {
        const Codes codes = sharedCodes();
        std::uint64_t state = 0x2545F4914F6CDD1DULL;
        auto next = [&state](std::uint64_t bound) {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            return (state * 0x2545F4914F6CDD1DULL >> 32) % bound;
        };
        auto word = [&](const std::vector<std::string>& from, std::string& out, int minLen, int maxLen) {
            const int n = minLen + static_cast<int>(next(maxLen - minLen + 1));
            for (int i = 0; i < n; ++i)
                out += from[next(from.size())];
        };
        std::string s;
        s.reserve(34u << 20);
        while (s.size() < (32u << 20)) {
            const int words = 3 + static_cast<int>(next(6));
            for (int w = 0; w < words; ++w) {
                switch (next(10)) {
                case 0:
                case 1:
                case 2:
                case 3: word(codes.kana, s, 2, 8); break;
                case 4:
                case 5:
                case 6:
                case 7: word(codes.kanji, s, 1, 4); break;
                case 8: word(codes.symbols, s, 1, 1); break;
                default:
                    for (int i = 3 + static_cast<int>(next(8)); i > 0; --i)
                        s += static_cast<char>('a' + next(26));
                    break;
                }
                s += ' ';
            }
            s += "\r\n";
        }
        return s;
    }();
    return text;
}

void BM_SjisToUtf8(benchmark::State& state)
{
    const std::string& in = sampleText();
    for (auto _ : state) {
        std::string out = SjisToUtf8(in);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}

// glibc writes into a buffer allocated once, outside the timed loop, so it
// is charged for conversion only; SjisToUtf8 pays for its result string.
void BM_IconvSjisToUtf8(benchmark::State& state)
{
    const std::string& in = sampleText();
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open(UTF-8, SHIFT_JIS) failed");
        return;
    }
    if (iconvConvert(cd, in) != SjisToUtf8(in)) {
        state.SkipWithError("glibc and SjisToUtf8 disagree on the sample text");
        iconv_close(cd);
        return;
    }
    std::string out(in.size() * 2, '\0');
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}

BENCHMARK(BM_SjisToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvSjisToUtf8)->Unit(benchmark::kMillisecond);

} // namespace
