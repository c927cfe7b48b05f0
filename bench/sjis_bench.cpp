#include "catalogue/sjis_to_utf8.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Whole-buffer glibc conversion; empty on failure. Three output bytes an
// input byte suffice: half-width katakana, and 0x5C and 0x7E, which
// SHIFT_JIS widens to U+00A5 and U+203E, take the most.
std::string iconvConvert(iconv_t cd, const std::string& in)
{
    std::string out(in.size() * 3 + 16, '\0');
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
    std::vector<std::string> kana, kanji, symbols, extensions, halfWidth;
};

// Codes that glibc's charset converts to the same characters as
// SjisToUtf8, so both converters see only input they accept and produce
// identical output.
Codes sharedCodes(const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    Codes codes;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (SjisCharLength(static_cast<unsigned char>(lead)) != 2)
            continue;
        for (int t = 0x40; t <= 0xFC; ++t) {
            const std::string code{static_cast<char>(lead), static_cast<char>(t)};
            const std::string ours = SjisToUtf8(code);
            if (ours.empty() || iconvConvert(cd, code) != ours)
                continue;
            if ((lead == 0x82 && t >= 0x9F) || (lead == 0x83 && t <= 0x96)) // hiragana, katakana
                codes.kana.push_back(code);
            else if (lead == 0x81)
                codes.symbols.push_back(code);
            else if (lead == 0x87 || lead >= 0xED) // NEC and IBM extensions
                codes.extensions.push_back(code);
            else if (lead >= 0x88)
                codes.kanji.push_back(code);
        }
    }
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const std::string code(1, static_cast<char>(b));
        if (iconvConvert(cd, code) == SjisToUtf8(code))
            codes.halfWidth.push_back(code);
    }
    iconv_close(cd);
    return codes;
}

// Deterministic catalogue-like text: lines of kana and kanji words, ASCII
// words and separators; about 60% of the characters are two-byte. With
// windows, as Japanese Windows writes it: one kana word in four is
// half-width, and half the symbols are NEC or IBM extensions.
std::string makeSampleText(bool windows)
{
    const Codes codes = sharedCodes(windows ? "CP932" : "SHIFT_JIS");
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
            case 3: word(windows && next(4) == 0 ? codes.halfWidth : codes.kana, s, 2, 8); break;
            case 4:
            case 5:
            case 6:
            case 7: word(codes.kanji, s, 1, 4); break;
            case 8: word(windows && next(2) == 0 ? codes.extensions : codes.symbols, s, 1, 1); break;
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
}

const std::string& sampleText()
{
    static const std::string text = makeSampleText(false);
    return text;
}

const std::string& windowsSampleText()
{
    static const std::string text = makeSampleText(true);
    return text;
}

void convertWithSjisToUtf8(benchmark::State& state, const std::string& in)
{
    for (auto _ : state) {
        std::string out = SjisToUtf8(in);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}

// glibc writes into a buffer allocated once, outside the timed loop, so it
// is charged for conversion only; SjisToUtf8 pays for its result string.
void convertWithIconv(benchmark::State& state, const std::string& in, const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open(UTF-8, charset) failed");
        return;
    }
    if (iconvConvert(cd, in) != SjisToUtf8(in)) {
        state.SkipWithError("glibc and SjisToUtf8 disagree on the sample text");
        iconv_close(cd);
        return;
    }
    std::string out(in.size() * 3, '\0');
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

void BM_SjisToUtf8(benchmark::State& state)
{
    convertWithSjisToUtf8(state, sampleText());
}

void BM_IconvSjisToUtf8(benchmark::State& state)
{
    convertWithIconv(state, sampleText(), "SHIFT_JIS");
}

// Text with half-width katakana and the Windows extensions, against
// glibc's CP932.
void BM_SjisToUtf8Windows(benchmark::State& state)
{
    convertWithSjisToUtf8(state, windowsSampleText());
}

void BM_IconvCp932ToUtf8Windows(benchmark::State& state)
{
    convertWithIconv(state, windowsSampleText(), "CP932");
}

BENCHMARK(BM_SjisToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvSjisToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SjisToUtf8Windows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvCp932ToUtf8Windows)->Unit(benchmark::kMillisecond);

} // namespace
