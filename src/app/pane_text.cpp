#include "app/pane_text.h"

#include "base/atomic_file.h"
#include "base/text_lines.h"
#include "catalogue/sjis_to_utf8.h"
#include "net/html_text.h"

#include <QCoreApplication>
#include <QString>

namespace orvel {

namespace {

QString Grouped(std::uint64_t n)
{
    return QString::fromStdString(GroupThousands(std::to_string(n)));
}

// The context of the pane's translations.
struct TPaneText {
    Q_DECLARE_TR_FUNCTIONS(TPaneText)
};

// The length of the longest start of line within limit bytes that splits
// no two-byte character.
std::size_t WholeCharacters(std::string_view line, std::size_t limit)
{
    std::size_t end = 0;
    while (end < line.size()) {
        const std::size_t next = end + static_cast<std::size_t>(SjisCharLength(static_cast<unsigned char>(line[end])));
        if (next > limit)
            break;
        end = next;
    }
    return end;
}

} // namespace

std::string PaneText(const std::string& path, const TPaneLimits& limits)
{
    std::uint64_t size = 0;
    const std::string read = ReadFileStart(path, limits.bytes, size);
    std::string_view bytes = read;
    bool cut = size > bytes.size();
    if (cut) {
        // Cut at the last line end, so that no character is split in two; a
        // file without one is one long line, cut below.
        if (const std::size_t end = bytes.find_last_of("\r\n"); end != std::string_view::npos)
            bytes = bytes.substr(0, end + 1);
    }

    // Joined in Shift_JIS and converted as a whole, as the file reads: a lead
    // byte at a line's end takes the CR after it. A note of the program's
    // own, already UTF-8, goes in between the converted parts, each ending
    // on a whole character.
    std::string text;
    std::string joined;
    joined.reserve(bytes.size() + bytes.size() / 16 + 2);
    const auto note = [&](const QString& words) {
        text += SjisToUtf8(joined);
        joined.clear();
        text += words.toStdString();
    };
    TLineReader lines(bytes);
    std::size_t shownLines = 0;
    std::size_t shownBytes = 0;
    for (std::string_view line; lines.Next(line);) {
        if (shownLines == limits.lines) {
            cut = true;
            break;
        }
        if (line.size() > limits.lineBytes) {
            const std::size_t kept = WholeCharacters(line, limits.lineBytes);
            joined.append(line.substr(0, kept));
            // A line that runs past what was read has no known length.
            const bool runsOn = cut && line.data() + line.size() == bytes.data() + bytes.size();
            note(runsOn ? TPaneText::tr(" [Only the first %1 bytes of this line are shown.]").arg(Grouped(kept))
                        : TPaneText::tr(" [Only the first %1 of %2 bytes of this line are shown.]")
                              .arg(Grouped(kept), Grouped(line.size())));
        } else {
            joined.append(line);
        }
        joined += "\r\n";
        ++shownLines;
        shownBytes = lines.Offset();
    }
    text += SjisToUtf8(joined);
    if (cut)
        text += TPaneText::tr("[Only the first %1 of %2 bytes of this file are shown.]")
                    .arg(Grouped(shownBytes), Grouped(size))
                    .toStdString() +
                "\r\n";
    return text;
}

} // namespace orvel
