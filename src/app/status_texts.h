#pragma once

#include "base/failure.h"
#include "base/utf8_text.h"

#include <QCoreApplication>
#include <QString>

#include <string_view>

namespace orvel {

// The context of the status line's translations.
struct TStatusText {
    Q_DECLARE_TR_FUNCTIONS(TStatusText)
};

// What a click on the status line shows of what it says.
enum class TStatusClick {
    None,
    NewPieces,     // the pieces the update just added
    BatchFailures, // the pieces the batch could not fetch, and why
};

// One text of the status line, typed: the step's own words, and beside
// them why it failed or what it did. A failure stays at hand after the
// line has cleared; nothing decides by reading the words.
struct TStatus {
    QString text;
    QString detail;
    bool failure = false;
    TStatusClick click = TStatusClick::None;
};

// The texts of the status line and of the flows' message boxes, as the
// program has always worded them; why a step failed goes beside them
// (Reason, base/failure.h).

inline QString UpdateStartedText()
{
    return TStatusText::tr("Updateing orvel database ...");
}
inline QString UpdateProcessingText()
{
    return TStatusText::tr("Now processing data. Wait for a while, please.");
}
inline QString UpdateSucceededText()
{
    return TStatusText::tr("Update Orvel database success.");
}
inline QString UpdateFailedText()
{
    return TStatusText::tr("Update Orvel database !!! FAILED !!!.");
}
// What an update changed: "1 new piece, 3 gone".
inline QString UpdateChangesText(int added, int gone)
{
    return TStatusText::tr("%Ln new piece(s)", nullptr, added) + TStatusText::tr(", %L1 gone").arg(gone);
}

inline QString DownloadStartedText()
{
    return TStatusText::tr("Downloading Muse data file ...");
}
inline QString DownloadSucceededText(std::string_view file)
{
    return TStatusText::tr("Download %1 success.").arg(FromUtf8(file));
}
inline QString DownloadFailedText(std::string_view file)
{
    return TStatusText::tr("Download %1 !!! FAILED !!!.").arg(FromUtf8(file));
}
inline QString ExtractFailedText(std::string_view file)
{
    return TStatusText::tr("Extract %1 !!! FAILED !!!.").arg(FromUtf8(file));
}
// The box a fetch shows when the site's archive is not the catalogue's.
inline QString MismatchText()
{
    return TStatusText::tr("Database mismatch occurred.\r\nUpdate database, please!");
}

// name: the score's file name.
inline QString PlayingText(const QString& name)
{
    return TStatusText::tr("Playing %1 ...").arg(name);
}
inline QString CannotPlayText(const QString& name, const QString& why)
{
    return TStatusText::tr("Cannot play %1: %2.").arg(name, why);
}
inline QString MuseDidNotStartText(const QString& why)
{
    return TStatusText::tr("Muse did not start: %1").arg(why);
}

// A Muse that ran and ended with an error; why: its first line of its own.
inline QString MuseEndedText(int exitCode, const QString& why)
{
    return why.isEmpty() ? TStatusText::tr("Muse ended with code %1").arg(exitCode)
                         : TStatusText::tr("Muse ended with code %1: %2").arg(QString::number(exitCode), why);
}
inline QString MuseCrashedText(const QString& why)
{
    return why.isEmpty() ? TStatusText::tr("Muse crashed") : TStatusText::tr("Muse crashed: %1").arg(why);
}

// The end of a batch of fetches: "Fetched 135 of 137 pieces; 2 failed".
inline QString BatchEndedText(int fetched, int count, const QString& tail)
{
    const QString fetchedText = TStatusText::tr("Fetched %L1 of %L2 pieces").arg(fetched).arg(count);
    return tail.isEmpty() ? fetchedText : TStatusText::tr("%1; %2").arg(fetchedText, tail);
}
// Why a command that updates, fetches or extracts must wait for the batch.
inline QString BatchBusyText(const QString& where)
{
    return TStatusText::tr("Fetching the shown pieces (%1): update, fetch or extract once that has ended, or cancel "
                           "it.")
        .arg(where);
}

// The line's texts, typed.
inline TStatus Told(const QString& text, const QString& detail = {})
{
    return {text, detail, false, TStatusClick::None};
}
inline TStatus Failed(const QString& text, const TFailure& why)
{
    return {text, Reason(why), true, TStatusClick::None};
}
// A failure whose words say it all (what Muse or Wine said).
inline TStatus Trouble(const QString& text)
{
    return {text, {}, true, TStatusClick::None};
}

} // namespace orvel
