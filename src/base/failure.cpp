#include "base/failure.h"

namespace orvel {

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
    default: return SiteUnreachable();
    }
}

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

QString Reason(const TFailure& f)
{
    switch (f.kind) {
    case FailureKind::None: return {};
    case FailureKind::Cancelled: return QStringLiteral("cancelled");
    case FailureKind::SiteAddress: return f.detail;
    case FailureKind::HostNotFound: return QStringLiteral("cannot find host %1").arg(f.subject);
    case FailureKind::Refused: return QStringLiteral("%1 refused the connection").arg(f.subject);
    case FailureKind::ClosedAtOnce: return QStringLiteral("%1 closed the connection without an answer").arg(f.subject);
    case FailureKind::NotHttp: return QStringLiteral("%1 did not answer in HTTP").arg(f.subject);
    case FailureKind::BadAnswer:
        return QStringLiteral("%1 sent an answer that cannot be read: %2").arg(f.subject, f.detail);
    case FailureKind::BadAddress: return QStringLiteral("%1 is not an address that can be asked for").arg(f.subject);
    case FailureKind::NetworkError: return QStringLiteral("%1: %2").arg(f.subject, f.detail);
    case FailureKind::SlowLookup:
        return QStringLiteral("looking up the name %1 took longer than %2 s").arg(f.subject).arg(f.number);
    case FailureKind::TooSlow:
        return QStringLiteral("the site sent less than %L1 bytes a second for %2 s").arg(f.number).arg(f.total);
    case FailureKind::ProxyRefused: return QStringLiteral("the proxy %1 refused the connection").arg(f.subject);
    case FailureKind::ProxyNotFound: return QStringLiteral("cannot find the proxy host %1").arg(f.subject);
    case FailureKind::ProxyClosed:
        return QStringLiteral("the proxy %1 closed the connection without an answer").arg(f.subject);
    case FailureKind::ProxyError: return QStringLiteral("the proxy %1: %2").arg(f.subject, f.detail);
    case FailureKind::ProxyStatus:
        return QStringLiteral("the proxy %1 answered %2")
            .arg(f.subject, (QString::number(f.number) + QLatin1Char(' ') + f.detail).trimmed());
    case FailureKind::Silent:
    case FailureKind::Stalled: return QStringLiteral("no answer for %1 s").arg(f.number);
    case FailureKind::CutShort:
        return f.total >= 0
                   ? QStringLiteral("the answer was cut short after %L1 of %L2 bytes").arg(f.number).arg(f.total)
                   : QStringLiteral("the answer was cut short after %L1 bytes").arg(f.number);
    case FailureKind::Status: {
        const QString status = (QString::number(f.number) + QLatin1Char(' ') + f.detail).trimmed();
        const QString answered = QStringLiteral("the site answered %1 for %2").arg(status, f.subject);
        const QString through = f.via.isEmpty() ? answered : answered + QStringLiteral(" through the proxy ") + f.via;
        return f.target.isEmpty() ? through : through + QStringLiteral(", to ") + f.target;
    }
    case FailureKind::TooLarge: return QStringLiteral("the answer is larger than the 2 GiB a download may be");
    case FailureKind::NoListing: return QStringLiteral("the site's pages hold no catalogue listing");
    case FailureKind::NoArchiveLink: return QStringLiteral("the site's answer holds no archive link");
    case FailureKind::LinkMismatch: return QStringLiteral("the archive's link does not match the piece");
    case FailureKind::LinkScheme:
        return QStringLiteral("the archive's link %1 is not an http or https address").arg(f.subject);
    case FailureKind::KeptCatalogue:
        return QStringLiteral("you chose to keep your catalogue of %L1 pieces").arg(f.number);
    case FailureKind::WriteFailed: return QStringLiteral("cannot write %1: %2").arg(f.subject, f.detail);
    case FailureKind::NotAnArchive: return QStringLiteral("the file is not an LZH archive");
    case FailureKind::ArchiveDamaged: return QStringLiteral("the archive ends inside a member or is damaged");
    case FailureKind::MemberDamaged: return QStringLiteral("a member's CRC does not match");
    case FailureKind::MemberNotWritten: return QStringLiteral("a file could not be written in the piece's folder");
    case FailureKind::MemberTooLarge: return QStringLiteral("a member is larger than 256 MiB");
    case FailureKind::NothingWritten: return QStringLiteral("no member could be written safely");
    case FailureKind::NoFolder: return QStringLiteral("the piece's folder cannot be made");
    case FailureKind::BadCommand: return QStringLiteral("the archiver was given a command it does not understand");
    case FailureKind::UnsafeName: return QStringLiteral("%1 is no plain file name").arg(f.subject);
    case FailureKind::MuseRefused:
    case FailureKind::MuseNotStarted:
    case FailureKind::Error: return f.detail;
    }
    return {};
}

} // namespace orvel
