/*
 * Gives tests their file and memory readings, a UTF-8 check, a forked child to run code in, and
 * folders, servers and jobs to work against. Both folder classes record a failed mount as text for
 * Problem() and unmount only when mounted_ is set. RunInChild limits a call by killing a process,
 * RunToEnd limits a job by leaving its event loop.
 */
#include "core_test_support.h"

#include "base/job.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Column(const orvel::TOrvelDatabase& db, int field)
{
    std::vector<std::string> values;
    for (int i = 0; i < db.Count(); ++i)
        values.emplace_back(db.GetRecord(i).GetField(field));
    return values;
}

long long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    // The colon keeps a name from matching a longer one that begins with it. From "VmRSS:    5120
    // kB" stoll skips the blanks and stops at the unit, giving 5120.
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are outside this range because they could only begin a two-byte form of a
            // value below 0x80, so the shortest-form check below needs no case for one extra byte.
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (s.size() - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and is refused as too long a form; ED A0 80 gives
        // 0xD800, a surrogate.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
            cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

TChildResult RunInChild(const std::function<std::string()>& f, int timeoutMs)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string bytes;
        try {
            bytes = f();
        } catch (...) {
            ::_exit(1); // never back into the test framework
        }
        const char* p = bytes.data();
        for (std::size_t left = bytes.size(); left > 0;) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    TChildResult result;
    // One deadline covers the whole answer, so a child that keeps sending small pieces gains no
    // time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break; // no answer in time
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            // Zero is end of file, which comes only when every write end is closed; that is why
            // the parent closed its own before this loop.
            result.finished = n == 0;
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // A hanging child has to be killed first, or the blocking waitpid below would hang with it.
    if (!result.finished)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash closes the pipe too, so end of file alone proves nothing: the child must also have
    // exited with 0, or the bytes received so far are dropped.
    result.finished = result.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.finished)
        result.bytes.clear();
    ::close(fds[0]);
    return result;
}

TSmallFileSystem::TSmallFileSystem(const std::string& folder, std::size_t bytes, bool readOnly) : folder_(folder)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
        problem_ = "cannot mount a small tmpfs on " + folder + " (" + std::strerror(errno) +
                   "): this test needs root, as the test machines run";
        return;
    }
    mounted_ = true;
}

TSmallFileSystem::~TSmallFileSystem()
{
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

void TSmallFileSystem::Fill(const std::string& name) const
{
    const int fd = ::open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    // Whole blocks, then single bytes into the last partly used page.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

void AnswerEachRequest(QTcpServer& server, std::function<void(QTcpSocket& socket, const QByteArray& head)> answer)
{
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer = std::move(answer)] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Each connection keeps its own buffer between reads, since a head may arrive in
            // several pieces and one read may bring several heads.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending, answer] {
                *pending += socket->readAll();
                qsizetype end;
                while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                    const QByteArray head = pending->left(end + 4);
                    pending->remove(0, end + 4);
                    answer(*socket, head);
                }
            });
        }
    });
}

TReadOnlyFolder::TReadOnlyFolder(const std::string& folder) : folder_(folder)
{
    ::chmod(folder.c_str(), 0555);
    if (::geteuid() != 0)
        return;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ = "cannot bind-mount " + folder + " (" + std::strerror(errno) + ")";
        return;
    }
    // Set before the remount, so that the destructor removes the bind mount even when making it
    // read-only fails.
    mounted_ = true;
    // Linux ignores MS_RDONLY on the call that creates a bind mount, so the flag takes this second
    // call.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        problem_ = "cannot make the bind mount of " + folder + " read-only (" + std::strerror(errno) + ")";
}

TReadOnlyFolder::~TReadOnlyFolder()
{
    // The mount goes first: while read-only it would refuse the chmod that restores the write
    // permission.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
    ::chmod(folder_.c_str(), 0755);
}

orvel::TFailure RunToEnd(orvel::TJob& job, int timeoutMs)
{
    QEventLoop loop;
    bool emitted = false;
    QObject::connect(&job, &orvel::TJob::finished, &loop, [&] {
        emitted = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!job.IsStarted() && !job.IsFinished())
        job.Start();
    // The job may finish inside Start, and a quit sent before exec is lost; without the flag the
    // loop would then run until the timer.
    if (!emitted)
        loop.exec();
    if (!emitted)
        return orvel::TFailure::Of(orvel::FailureKind::Error, {},
                                   QStringLiteral("the job did not finish within %1 ms").arg(timeoutMs));
    return job.Result();
}
