#pragma once

#include "base/utf8_text.h"

#include <QString>

#include <string_view>

namespace orvel {

// The texts of the status line and of the flows' message boxes, as the
// program has always worded them; why a step failed goes beside them
// (Reason, base/failure.h).

inline QString UpdateStartedText()
{
    return QStringLiteral("Updateing orvel database ...");
}
inline QString UpdateProcessingText()
{
    return QStringLiteral("Now processing data. Wait for a while, please.");
}
inline QString UpdateSucceededText()
{
    return QStringLiteral("Update Orvel database success.");
}
inline QString UpdateFailedText()
{
    return QStringLiteral("Update Orvel database !!! FAILED !!!.");
}
// What an update changed: "1 new piece, 3 gone".
inline QString UpdateChangesText(int added, int gone)
{
    return (added == 1 ? QStringLiteral("1 new piece") : QStringLiteral("%L1 new pieces").arg(added)) +
           QStringLiteral(", %L1 gone").arg(gone);
}

inline QString DownloadStartedText()
{
    return QStringLiteral("Downloading Muse data file ...");
}
inline QString DownloadSucceededText(std::string_view file)
{
    return QStringLiteral("Download %1 success.").arg(FromUtf8(file));
}
inline QString DownloadFailedText(std::string_view file)
{
    return QStringLiteral("Download %1 !!! FAILED !!!.").arg(FromUtf8(file));
}
inline QString ExtractFailedText(std::string_view file)
{
    return QStringLiteral("Extract %1 !!! FAILED !!!.").arg(FromUtf8(file));
}
// The box a fetch shows when the site's archive is not the catalogue's.
inline QString MismatchText()
{
    return QStringLiteral("Database mismatch occurred.\r\nUpdate database, please!");
}

// name: the score's file name.
inline QString PlayingText(const QString& name)
{
    return QStringLiteral("Playing %1 ...").arg(name);
}
inline QString CannotPlayText(const QString& name, const QString& why)
{
    return QStringLiteral("Cannot play %1: %2.").arg(name, why);
}
inline QString MuseDidNotStartText(const QString& why)
{
    return QStringLiteral("Muse did not start: %1").arg(why);
}

// A Muse that ran and ended with an error; why: its first line of its own.
inline QString MuseEndedText(int exitCode, const QString& why)
{
    return QStringLiteral("Muse ended with code %1").arg(exitCode) + (why.isEmpty() ? QString() : ": " + why);
}
inline QString MuseCrashedText(const QString& why)
{
    return QStringLiteral("Muse crashed") + (why.isEmpty() ? QString() : ": " + why);
}

// The end of a batch of fetches: "Fetched 135 of 137 pieces; 2 failed".
inline QString BatchEndedText(int fetched, int count, const QString& tail)
{
    return QStringLiteral("Fetched %L1 of %L2 pieces").arg(fetched).arg(count) +
           (tail.isEmpty() ? QString() : QStringLiteral("; ") + tail);
}
// Why a command that would update or fetch must wait.
inline QString BatchBusyText(const QString& where)
{
    return QStringLiteral("Fetching the shown pieces (%1): update or fetch once that has ended, or cancel it.")
        .arg(where);
}

// Whether a status line text tells of a failure, which stays reachable
// after the line has cleared.
inline bool IsFailureText(const QString& text)
{
    return text.contains(QLatin1String("!!! FAILED !!!")) || text.startsWith(QLatin1String("Cannot play ")) ||
           text.startsWith(QLatin1String("Muse did not start")) || text.startsWith(QLatin1String("Muse ended")) ||
           text.startsWith(QLatin1String("Muse crashed")) ||
           (text.startsWith(QLatin1String("Fetched ")) &&
            (text.endsWith(QLatin1String(" failed")) || text.endsWith(QLatin1String("; stopped"))));
}

} // namespace orvel
