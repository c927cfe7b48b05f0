/*
 * Judges a failure and puts it into words, both by its kind. The kind also decides what the other
 * fields mean: number is a status for one kind, seconds or bytes for another. EndsEveryFetch
 * builds on SiteUnreachable, so a kind added there ends every fetch as well, while Reason has a
 * switch of its own and picks a translated sentence.
 */
#include "base/failure.h"

#include <QCoreApplication>

namespace orvel {

// Tells the trouble of one piece from trouble the next fetch would meet too. A status 503 gives
// false when it came straight from the site and true when via names a proxy; a 404 gives false
// either way.
bool TFailure::EndsEveryFetch() const
{
    switch (kind) {
    case FailureKind::SiteAddress:
    case FailureKind::SlowLookup:
    case FailureKind::Stalled:
    case FailureKind::TooSlow:
    case FailureKind::ProxyRefused:
    case FailureKind::ProxyNotFound:
    case FailureKind::ProxyClosed:
    case FailureKind::ProxyError:
    case FailureKind::ProxyStatus:
    case FailureKind::NotHttp:
    case FailureKind::WriteFailed:
    case FailureKind::Error: return true;
    // A gateway's answer through a proxy: the way to the site is broken.
    case FailureKind::Status: return !via.isEmpty() && number >= 502 && number <= 504;
    // Refused and Silent come out true through this call, CutShort and Cancelled false. A new kind
    // lands here without a warning and counts as the trouble of one fetch until it is listed.
    default: return SiteUnreachable();
    }
}

// Stalled is left out because part of an answer did come, and the proxy kinds because they tell
// nothing about the site itself.
bool TFailure::SiteUnreachable() const
{
    switch (kind) {
    case FailureKind::HostNotFound:
    case FailureKind::Refused:
    case FailureKind::ClosedAtOnce:
    case FailureKind::NetworkError:
    case FailureKind::Silent: return true;
    default: return false;
    }
}

namespace {

// The context of the reasons' translations.
struct TFailureText {
    // tr looks the texts up under the name given here, so renaming it would leave existing
    // translations unfound.
    Q_DECLARE_TR_FUNCTIONS(TFailureText)
};

} // namespace

QString Reason(const TFailure& f)
{
    switch (f.kind) {
    case FailureKind::None: return {};
    case FailureKind::Cancelled: return TFailureText::tr("cancelled");
    case FailureKind::SiteAddress: return f.detail;
    case FailureKind::HostNotFound: return TFailureText::tr("cannot find host %1").arg(f.subject);
    case FailureKind::Refused: return TFailureText::tr("%1 refused the connection").arg(f.subject);
    case FailureKind::ClosedAtOnce:
        return TFailureText::tr("%1 closed the connection without an answer").arg(f.subject);
    case FailureKind::NotHttp: return TFailureText::tr("%1 did not answer in HTTP").arg(f.subject);
    case FailureKind::BadAnswer:
        return TFailureText::tr("%1 sent an answer that cannot be read: %2").arg(f.subject, f.detail);
    case FailureKind::BadAddress: return TFailureText::tr("%1 is not an address that can be asked for").arg(f.subject);
    case FailureKind::NetworkError: return TFailureText::tr("%1: %2").arg(f.subject, f.detail);
    case FailureKind::SlowLookup:
        return TFailureText::tr("looking up the name %1 took longer than %2 s").arg(f.subject).arg(f.number);
    case FailureKind::TooSlow:
        // total holds seconds here, not bytes. The L in %L1 writes the number with the locale's
        // digit grouping.
        return TFailureText::tr("the site sent less than %L1 bytes a second for %2 s").arg(f.number).arg(f.total);
    case FailureKind::ProxyRefused: return TFailureText::tr("the proxy %1 refused the connection").arg(f.subject);
    case FailureKind::ProxyNotFound: return TFailureText::tr("cannot find the proxy host %1").arg(f.subject);
    case FailureKind::ProxyClosed:
        return TFailureText::tr("the proxy %1 closed the connection without an answer").arg(f.subject);
    case FailureKind::ProxyError: return TFailureText::tr("the proxy %1: %2").arg(f.subject, f.detail);
    case FailureKind::ProxyStatus:
        // With status 407 and no words the joined text ends in a space, which trimmed cuts off.
        return TFailureText::tr("the proxy %1 answered %2")
            .arg(f.subject, (QString::number(f.number) + QLatin1Char(' ') + f.detail).trimmed());
    case FailureKind::Silent:
    case FailureKind::Stalled: return TFailureText::tr("no answer for %1 s").arg(f.number);
    case FailureKind::CutShort:
        // A total of zero counts as announced; only a negative one means the length was not known.
        // In an English locale, number 1500 with total 4000 reads "1,500 of 4,000 bytes", and with
        // total -1 just "1,500 bytes".
        return f.total >= 0
                   ? TFailureText::tr("the answer was cut short after %L1 of %L2 bytes").arg(f.number).arg(f.total)
                   : TFailureText::tr("the answer was cut short after %L1 bytes").arg(f.number);
    case FailureKind::Status: {
        const QString status = (QString::number(f.number) + QLatin1Char(' ') + f.detail).trimmed();
        // Whole sentences, so that a translation orders their parts itself.
        if (f.via.isEmpty() && f.target.isEmpty())
            return TFailureText::tr("the site answered %1 for %2").arg(status, f.subject);
        // The subject is a URL and may hold escapes such as %20, which a further arg call could
        // take for a placeholder. Passing all the parts in one call keeps them as they are.
        if (f.target.isEmpty())
            return TFailureText::tr("the site answered %1 for %2 through the proxy %3").arg(status, f.subject, f.via);
        if (f.via.isEmpty())
            return TFailureText::tr("the site answered %1 for %2, to %3").arg(status, f.subject, f.target);
        return TFailureText::tr("the site answered %1 for %2 through the proxy %3, to %4")
            .arg(status, f.subject, f.via, f.target);
    }
    // The limit is spelled out in the text, here and for MemberTooLarge, so a changed limit needs
    // a new sentence and new translations.
    case FailureKind::TooLarge: return TFailureText::tr("the answer is larger than the 2 GiB a download may be");
    case FailureKind::NoListing: return TFailureText::tr("the site's pages hold no catalogue listing");
    case FailureKind::NoArchiveLink: return TFailureText::tr("the site's answer holds no archive link");
    case FailureKind::LinkMismatch: return TFailureText::tr("the archive's link does not match the piece");
    case FailureKind::LinkScheme:
        return TFailureText::tr("the archive's link %1 is not an http or https address").arg(f.subject);
    case FailureKind::KeptCatalogue:
        return TFailureText::tr("you chose to keep your catalogue of %L1 pieces").arg(f.number);
    case FailureKind::WriteFailed: return TFailureText::tr("cannot write %1: %2").arg(f.subject, f.detail);
    case FailureKind::NotAnArchive: return TFailureText::tr("the file is not an LZH archive");
    case FailureKind::ArchiveDamaged: return TFailureText::tr("the archive ends inside a member or is damaged");
    case FailureKind::MemberDamaged: return TFailureText::tr("a member's CRC does not match");
    case FailureKind::MemberNotWritten: return TFailureText::tr("a file could not be written in the piece's folder");
    case FailureKind::MemberTooLarge: return TFailureText::tr("a member is larger than 256 MiB");
    case FailureKind::NothingWritten: return TFailureText::tr("no member could be written safely");
    case FailureKind::NoFolder: return TFailureText::tr("the piece's folder cannot be made");
    case FailureKind::BadCommand: return TFailureText::tr("the archiver was given a command it does not understand");
    case FailureKind::UnsafeName: return TFailureText::tr("%1 is no plain file name").arg(f.subject);
    // The detail is shown as it came, so it must already be in words meant for the user.
    case FailureKind::MuseRefused:
    case FailureKind::MuseNotStarted:
    case FailureKind::Error: return f.detail;
    }
    // Reached only by a value outside the enum, since each listed kind returns above.
    return {};
}

} // namespace orvel
