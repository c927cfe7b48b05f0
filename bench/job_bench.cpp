// Long work off the window's thread: a 200 MiB archive extracted by the
// extraction job while a timer on the window's thread notes its longest
// wait between two ticks (the window's worst delay in repainting or
// answering a click); the same for saving a fetched 200 MiB archive.

#include "fetch/archive_jobs.h"
#include "net/download_stream.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

using namespace orvel;

namespace {

// Measures how long the event loop's thread goes without a timer tick while a job handles 200 MiB.
// WriteBigArchive builds an archive of stored members by hand, with Crc16 and Put32 filling in its
// headers. WorstDelayWhileRunning runs a job beside a 1 ms timer and returns the longest gap. One
// benchmark passes it a TExtractJob on that archive, the other a TSaveArchiveJob on bytes held in
// memory; both report the worst gap of all their iterations.
constexpr std::uint32_t MemberBytes = 50u << 20;
constexpr int Members = 4;

// The reflected CRC-16 with polynomial 0xA001 that LHA headers carry for a member's unpacked data.
// Starting from 0, the text 123456789 gives 0xBB3D. Passing an earlier result as crc continues the
// sum over a further block.
std::uint16_t Crc16(const char* data, std::size_t size, std::uint16_t crc = 0)
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[i] = static_cast<std::uint16_t>(c);
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>(table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8));
    return crc;
}

// Lowest byte first, whatever the machine's own order: 0x3A210000 is written as 00 00 21 3A.
void Put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Members stored (-lh0-) under level 0 headers: 200 MiB written fast.
std::string WriteBigArchive(const QString& path)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    std::string data(MemberBytes, '\0');
    // Keeps bits 24 to 31 of the product, so the data starts 00, 9E, 3C: varied bytes, the same on
    // every run.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 24);
    const std::uint16_t crc = Crc16(data.data(), data.size());
    for (int m = 0; m < Members; ++m) {
        const std::string name = "part" + std::to_string(m) + ".mus";
        std::string header = "-lh0-";
        // Packed size, then original size; they are equal because the member is stored.
        Put32(header, MemberBytes);
        Put32(header, MemberBytes);
        Put32(header, 0x3A210000); // a DOS time in 2009
        header += '\x20';          // attribute
        header += '\0';            // level 0
        header += static_cast<char>(name.size());
        header += name;
        header += static_cast<char>(crc & 0xFF);
        header += static_cast<char>(crc >> 8);
        // The size and sum bytes cover only what follows them, so both are worked out once the
        // header is complete. Here the size is 31: 20 bytes up to the name's length, 9 of name and
        // 2 of CRC. It must fit in one byte.
        unsigned sum = 0;
        for (char c : header)
            sum += static_cast<unsigned char>(c);
        out.put(static_cast<char>(header.size()));
        out.put(static_cast<char>(sum & 0xFF));
        out << header << data;
    }
    // A header size of zero marks the end of the archive.
    out.put('\0');
    return path.toStdString();
}

// Runs job on the event loop with a 1 ms timer beside it; the longest gap
// between two of the timer's ticks, in ms.
double WorstDelayWhileRunning(TJob& job, bool& failed)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A blocked loop delivers its tick late: ticks at 1 ms and 9 ms make worst 8 ms.
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    QObject::connect(&job, &TJob::finished, &loop, &QEventLoop::quit);
    // Started before the timer, since last begins at 0 and the first gap is counted from this
    // moment.
    clock.start();
    tick.start();
    job.Start();
    loop.exec();
    failed = job.Result().Failed();
    return static_cast<double>(worst) / 1e6;
}

void BM_ExtractOffTheWindowThread(benchmark::State& state)
{
    // Static, so the archive is written once even if the library calls this function again. dir
    // comes first because the archive lies inside it.
    static QTemporaryDir dir;
    static const std::string archive = WriteBigArchive(dir.filePath("big.lzh"));
    double worst = 0;
    int run = 0;
    for (auto _ : state) {
        const QString folder = dir.filePath(QStringLiteral("out%1").arg(run++));
        QDir().mkdir(folder);
        TExtractJob job(archive, folder.toStdString());
        bool failed = false;
        worst = std::max(worst, WorstDelayWhileRunning(job, failed));
        if (failed) {
            state.SkipWithError("the extraction failed");
            return;
        }
        state.PauseTiming();
        // Untimed, and it keeps the 200 MiB outputs from piling up on disk.
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["worst_delay_ms"] = worst;
    state.SetBytesProcessed(state.iterations() * std::int64_t{MemberBytes} * Members);
}
BENCHMARK(BM_ExtractOffTheWindowThread)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOffTheWindowThread(benchmark::State& state)
{
    QTemporaryDir dir;
    auto bytes = std::make_shared<TDownloadSTream>();
    const std::string data(200u << 20, 'x');
    // 200 MiB is 209,715,200 bytes, which fits the 32-bit length.
    bytes->WriteAll(data.data(), static_cast<std::int32_t>(data.size()));
    double worst = 0;
    for (auto _ : state) {
        TSaveArchiveJob job(bytes, dir.filePath("big.lzh"), QStringLiteral("big.lzh"));
        bool failed = false;
        worst = std::max(worst, WorstDelayWhileRunning(job, failed));
        if (failed) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["worst_delay_ms"] = worst;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_SaveOffTheWindowThread)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
