#pragma once

// Helpers for the tests that need no window.

#include "catalogue/catalogue_db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Test failures print a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Field field of every record, in order.
std::vector<std::string> Column(const orvel::TOrvelDatabase& db, int field);

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), -1 when missing.
long long StatusKiB(const char* field);

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);

// Runs f in a forked child, so that a hang is cut off and limits, memory
// and crashes stay there; the child sends back the bytes f returns. Empty
// with finished false when the child gave no answer within timeoutMs (it is
// then killed) or died.
struct TChildResult {
    bool finished = false;
    std::string bytes;
};
TChildResult RunInChild(const std::function<std::string()>& f, int timeoutMs);

// A file system of its own, a tmpfs of a few KiB, mounted over folder for
// the object's life: a full disk (Fill) or a read-only one that the test
// makes. Mounting needs root, as the test machines run; Problem() says why
// it could not be mounted.
class TSmallFileSystem {
public:
    TSmallFileSystem(const std::string& folder, std::size_t bytes, bool readOnly = false);
    ~TSmallFileSystem();
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool IsMounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    // Writes a file named name until no byte more fits.
    void Fill(const std::string& name = "filler") const;

private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};

class QTcpServer;
class QTcpSocket;

// Makes server listen on 127.0.0.1 at a port of its own and hands each
// request's head (up to its blank line) to answer as it arrives, on any
// connection, with the socket to answer on.
void AnswerEachRequest(QTcpServer& server, std::function<void(QTcpSocket& socket, const QByteArray& head)> answer);

// A folder no one may write to for the object's life, root included: its
// write permissions removed, and for root (whom permissions do not stop) a
// read-only bind mount of it over itself. Problem() says why it could not
// be made so.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::string& folder);
    ~TReadOnlyFolder();
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    const std::string& Problem() const { return problem_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};

namespace orvel {
class TJob;
struct TFailure;
} // namespace orvel

// Starts job (unless it is started already) and runs the event loop until
// it has said it finished; returns what it finished with, or an Error
// saying so when it did not within timeoutMs. A job that finished before
// the call is waited for until timeoutMs.
orvel::TFailure RunToEnd(orvel::TJob& job, int timeoutMs = 60000);
