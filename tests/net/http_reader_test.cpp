/*
 * Feeds HTTP answers to THttpReader and checks the events, status, body and reuse verdict that
 * come out. Read plays the connection: it appends a piece, takes events until the reader needs
 * more, and tells the end of the input last. The table test reads each answer whole and then again
 * in smaller pieces, expecting equal readings, because a network may cut the bytes anywhere. The
 * last test sends a head without end and checks that the reader gives up within its memory bound.
 */
#include "net/http_reader.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace orvel {
namespace {

// What a reader gives for an answer fed in the pieces given, the end of
// the input told last: the events in order (a run of Body as one), the
// status, the body, and whether the connection may carry another request.
struct TReading {
    std::vector<std::string> events;
    int status = 0;
    std::string body;
    bool reusable = false;
    // Lets a reading made from pieces be compared with the whole one in a single check.
    bool operator==(const TReading&) const = default;
};

// GoogleTest finds this function through the argument's namespace and uses it when a comparison of
// two readings fails; without it the message would show raw bytes.
void PrintTo(const TReading& r, std::ostream* os)
{
    *os << "{";
    for (const std::string& e : r.events)
        *os << e << " ";
    *os << "| " << r.status << " | \"" << r.body << "\" | " << (r.reusable ? "reusable" : "not reusable") << "}";
}

// Pieces left over after the reading has ended are still appended, as a connection would deliver
// them, but no further events are taken. Status and reuse are asked only after the last piece, so
// late bytes can still count against reuse.
TReading Read(const std::vector<std::string>& pieces)
{
    // Indexed by the numeric value of the event, so the order here has to follow that of the
    // enumerators.
    static const char* const names[] = {"more", "headers", "body", "complete", "malformed"};
    THttpReader reader;
    TReading reading;
    bool ended = false;
    const auto drain = [&] {
        while (!ended) {
            const THttpReader::Event e = reader.Next();
            if (e == THttpReader::Event::NeedMore)
                return;
            ended = e == THttpReader::Event::Complete || e == THttpReader::Event::Malformed;
            const std::string name = names[static_cast<int>(e)];
            // How many Body events come depends on how the bytes were cut, so a run of them is
            // recorded once. Other events are recorded each time, and a repeated one would show as
            // a difference.
            if (reading.events.empty() || reading.events.back() != name || name != "body")
                reading.events.push_back(name);
            if (e == THttpReader::Event::Body)
                reading.body += reader.Block();
        }
    };
    for (const std::string& piece : pieces) {
        reader.Append(piece);
        drain();
    }
    // An answer without a length can complete only here. One that still owes bytes, such as 4 of
    // 9, gets no closing event at all.
    reader.EndOfInput();
    drain();
    reading.status = reader.Status();
    reading.reusable = reader.Reusable();
    return reading;
}

using Events = std::vector<std::string>;

TEST(HttpReader, AnswersAsHttpFramesThem)
{
    struct Case {
        const char* what;
        std::string answer;
        TReading expected;
    };
    // A malformed answer keeps the status read so far: 0 when the status line itself is at fault,
    // 200 when a later header is. Chunk sizes are hexadecimal, so A announces the ten bytes of "
    // and world".
    const Case cases[] = {
        {"a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
         {{"headers", "body", "complete"}, 200, "hello", true}},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n and world\r\n0\r\nT: 1\r\n\r\n",
         {{"headers", "body", "complete"}, 200, "hello and world", true}},
        {"until the connection ends",
         "HTTP/1.0 200 OK\r\n\r\nall of it",
         {{"headers", "body", "complete"}, 200, "all of it", false}},
        {"an interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\nok",
         {{"headers", "body", "complete"}, 302, "ok", true}},
        {"LF line ends, no words, a folded header",
         "HTTP/1.1 200\nX-Long: a\n b\nContent-Length: 2\n\nok",
         {{"headers", "body", "complete"}, 200, "ok", true}},
        {"nothing to read", "HTTP/1.1 204 No Content\r\n\r\n", {{"headers", "complete"}, 204, "", true}},
        {"the server will close",
         "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
         {{"headers", "body", "complete"}, 200, "ok", false}},
        {"HTTP/1.0 kept alive",
         "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok",
         {{"headers", "body", "complete"}, 200, "ok", true}},
        {"bytes after the answer",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP",
         {{"headers", "body", "complete"}, 200, "ok", false}},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", {{"headers", "body"}, 200, "half", false}},
        {"chunks cut short",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf",
         {{"headers", "body"}, 200, "half", false}},
        {"two lengths that differ",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok",
         {{"malformed"}, 200, "", false}},
        {"a length that is no number",
         "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok",
         {{"malformed"}, 200, "", false}},
        {"a chunk size that is no number",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         {{"headers", "malformed"}, 200, "", false}},
        {"a chunk not ended by a line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX\r\n",
         {{"headers", "body", "malformed"}, 200, "ok", false}},
        {"no HTTP at all", "<html>welcome</html>", {{"malformed"}, 0, "", false}},
        {"a status that is no number", "HTTP/1.1 OK\r\n\r\n", {{"malformed"}, 0, "", false}},
        {"a header without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", {{"malformed"}, 200, "", false}},
        {"a head past the bound",
         "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'x') + "\r\n\r\n",
         {{"malformed"}, 200, "", false}},
        {"a chunk line past the bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(2000, '0') + "1\r\nx\r\n0\r\n\r\n",
         {{"headers", "malformed"}, 200, "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared field by field first, so that a failure says which part differs.
        const TReading whole = Read({c.answer});
        EXPECT_EQ(whole.events, c.expected.events);
        EXPECT_EQ(whole.status, c.expected.status);
        EXPECT_EQ(whole.body, c.expected.body);
        EXPECT_EQ(whole.reusable, c.expected.reusable);
        // However the bytes are cut, the reading is the same: split at
        // every point, and a byte at a time.
        for (std::size_t cut = 1; cut < c.answer.size() && c.answer.size() < 1000; ++cut)
            ASSERT_EQ(Read({c.answer.substr(0, cut), c.answer.substr(cut)}), whole) << "cut at " << cut;
        // The finest cut there is. It is also the only one made for the answers of 1000 bytes or
        // more, which the loop above leaves out because it rereads the answer for every cut.
        std::vector<std::string> bytes;
        for (const char b : c.answer)
            bytes.emplace_back(1, b);
        EXPECT_EQ(Read(bytes), whole);
    }
}

TEST(HttpReader, HoldsNoMoreThanItsBoundWhileReadingAHead)
{
    // A server that sends header bytes without end is not kept in memory.
    THttpReader reader;
    reader.Append("HTTP/1.1 200 OK\r\n");
    THttpReader::Event e = THttpReader::Event::NeedMore;
    // The count stops the loop after a million bytes, so a reader without a bound fails the test
    // instead of running on.
    for (int i = 0; i < 1000 && e == THttpReader::Event::NeedMore; ++i) {
        reader.Append(std::string(1000, 'h'));
        e = reader.Next();
        // One append can pass the bound before Next gets to look at it, hence the 1000 bytes on
        // top.
        EXPECT_LE(reader.Buffered(), THttpReader::MaxHeadBytes + 1000);
    }
    EXPECT_EQ(e, THttpReader::Event::Malformed);
    // And it stays malformed.
    reader.Append("\r\n\r\n");
    // The blank line just appended would end a head, so a reader that had gone back to parsing
    // would give itself away here.
    EXPECT_EQ(reader.Next(), THttpReader::Event::Malformed);
}

} // namespace
} // namespace orvel
