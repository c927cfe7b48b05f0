#pragma once

#include <QString>
#include <QtGlobal>

namespace orvel {

// Why a piece of work (a transfer, an update, a fetch, a save, an
// extraction, a start of Muse) did not do what it was asked; None when it
// did. What the user reads is made from it in one place: Reason().
enum class FailureKind {
    None,
    Cancelled,    // the user cancelled
    SiteAddress,  // detail: what is wrong with the site's address
    HostNotFound, // subject: the host
    Refused,      // subject: host:port
    ClosedAtOnce, // subject: host:port; closed without an answer
    NotHttp,      // subject: host:port
    BadAnswer,    // subject: host:port; detail: what of its answer cannot be read
    BadAddress,   // subject: an address that cannot be asked for
    NetworkError, // subject: host:port; detail: the system's words
    SlowLookup,   // subject: the host, whose name was not found in number seconds
    Silent,       // no answer at all for number seconds
    Stalled,      // the answer stopped for number seconds
    TooSlow,      // only number bytes came in total seconds
    CutShort,     // number: bytes received; total: announced, -1 when not
    Status, // number: the status; detail: its words; subject: the URL; target: where a redirect points; via: the proxy
            // it came through
    ProxyRefused,     // subject: the proxy's host:port
    ProxyNotFound,    // subject: the proxy's host
    ProxyClosed,      // subject: the proxy's host:port
    ProxyError,       // subject: the proxy's host:port; detail: the system's words
    ProxyStatus,      // subject: the proxy's host:port; number: its status; detail: its words
    TooLarge,         // an answer over the 2 GiB a download may be
    NoListing,        // the site's pages hold no catalogue listing
    NoArchiveLink,    // the ranking answer links to no archive
    LinkMismatch,     // it links to another piece's archive
    LinkScheme,       // subject: the link, which is not http or https
    KeptCatalogue,    // the user kept a catalogue of number pieces
    WriteFailed,      // subject: the file; detail: why, in plain words
    NotAnArchive,     // extraction: no LZH archive, or it cannot be read
    ArchiveDamaged,   // extraction: it ends inside a member, or a header is broken
    MemberDamaged,    // extraction: a member's data does not check
    MemberNotWritten, // extraction: a file could not be written in the piece's folder
    MemberTooLarge,   // extraction: past the bound one extraction may write
    NothingWritten,   // extraction: no member could be written safely
    NoFolder,         // extraction: the piece's folder cannot be made
    BadCommand,       // extraction: an archiver command it does not understand
    UnsafeName,       // subject: a catalogue file name that names no plain file
    MuseRefused,      // detail: why Muse is not started
    MuseNotStarted,   // detail: why Muse did not start
    Error,            // detail: the program's own error message (the error report shows it)
};

struct TFailure {
    FailureKind kind = FailureKind::None;
    QString subject;
    QString detail;
    qint64 number = 0;
    qint64 total = -1;
    QString target;
    QString via;

    bool Failed() const { return kind != FailureKind::None; }
    bool Cancelled() const { return kind == FailureKind::Cancelled; }
    // No answer came from the site at all: no host, refused, closed at
    // once, silent.
    bool SiteUnreachable() const;
    // What fails one fetch fails the next as well: the site or its proxy
    // does not answer, refuses, or answers too slowly; the site speaks no
    // HTTP; a file cannot be written; the program's own error.
    bool EndsEveryFetch() const;

    static TFailure Of(FailureKind kind, QString subject = {}, QString detail = {}, qint64 number = 0,
                       qint64 total = -1)
    {
        return TFailure{kind, std::move(subject), std::move(detail), number, total, {}, {}};
    }
};

// The failure in the user's words, shown beside the failed step's own text
// ("the site answered 404 Not Found for http://..."); empty for None.
QString Reason(const TFailure& failure);

} // namespace orvel
