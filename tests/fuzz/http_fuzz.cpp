// The HTTP answer reader, on answers from a server that sends anything: it
// reads the same events however the bytes are cut into pieces, holds no
// more than its bound while reading a head, and never hands on a body
// past the length the answer announced.
#include "fuzz_check.h"
#include "net/http_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace orvel;

namespace {

struct Reading {
    std::vector<int> events; // a run of Body as one
    std::string body;
    int status = 0;
    std::int64_t length = -1;
    bool reusable = false;
    bool operator==(const Reading&) const = default;
};

Reading Read(std::string_view answer, const std::vector<std::size_t>& cuts)
{
    THttpReader reader;
    Reading r;
    bool headers = false, ended = false;
    const auto drain = [&] {
        while (!ended) {
            const THttpReader::Event e = reader.Next();
            if (e == THttpReader::Event::NeedMore)
                return;
            switch (e) {
            case THttpReader::Event::Headers:
                FUZZ_CHECK(!headers);
                headers = true;
                break;
            case THttpReader::Event::Body:
                FUZZ_CHECK(headers);
                FUZZ_CHECK(!reader.Block().empty());
                r.body += reader.Block();
                FUZZ_CHECK(reader.ContentLength() < 0 ||
                           static_cast<std::int64_t>(r.body.size()) <= reader.ContentLength());
                break;
            case THttpReader::Event::Complete:
                FUZZ_CHECK(headers);
                FUZZ_CHECK(reader.ContentLength() < 0 ||
                           static_cast<std::int64_t>(r.body.size()) == reader.ContentLength());
                ended = true;
                break;
            default: ended = true; break;
            }
            const int event = static_cast<int>(e);
            if (r.events.empty() || r.events.back() != event || e != THttpReader::Event::Body)
                r.events.push_back(event);
            if (ended) {
                r.status = reader.Status();
                r.length = reader.ContentLength();
                return;
            }
        }
    };
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        reader.Append(answer.substr(from, cut - from));
        drain();
        // The head is held within its bound, whatever comes.
        FUZZ_CHECK(reader.HeadersDone() || reader.Buffered() <= THttpReader::MaxHeadBytes + (cut - from));
        from = cut;
    }
    reader.Append(answer.substr(from));
    drain();
    reader.EndOfInput();
    drain();
    if (!ended) {
        r.status = reader.Status();
        r.length = reader.ContentLength();
    }
    // Whether the connection may be used again, once every byte has come.
    r.reusable = reader.Reusable();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses where the answer is cut; the rest is the answer.
    std::uint32_t seed = data[0] * 2654435761u + 1;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    const Reading whole = Read(answer, {});
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0;;) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + (seed >> 16) % 97;
        if (at >= answer.size())
            break;
        cuts.push_back(at);
    }
    FUZZ_CHECK(Read(answer, cuts) == whole);
    if (answer.size() <= 4096) {
        std::vector<std::size_t> everyByte;
        for (std::size_t at = 1; at < answer.size(); ++at)
            everyByte.push_back(at);
        FUZZ_CHECK(Read(answer, everyByte) == whole);
    }
    return 0;
}
