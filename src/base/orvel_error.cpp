/*
 * Turns message templates and errno values into UTF-8 text in the user's language. ErrorText looks
 * the English source up in the "TOrvelError" context and then fills its numbered places in
 * argument order. SystemErrorReason only picks a marked phrase and hands it to ErrorText, so both
 * share one translation step.
 */
#include "base/orvel_error.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstring>

namespace orvel {

std::string ErrorText(const char* source, std::initializer_list<std::string_view> args)
{
    QString text = QCoreApplication::translate("TOrvelError", source);
    // One at a time, each from the text as it was: an argument's own "%2"
    // is not read as a place for the next.
    int n = 1;
    // With source "List index (%1) out of bounds" and the one argument "12", the single pass looks
    // for "%1" and gives "List index (12) out of bounds".
    for (const std::string_view arg : args) {
        const QString place = QStringLiteral("%") + QString::number(n++);
        text.replace(text.indexOf(place), place.size(),
                     QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size())));
    }
    return text.toStdString();
}

std::string SystemErrorReason(int error)
{
    const char* reason = nullptr;
    switch (error) {
    case ENOSPC: reason = QT_TRANSLATE_NOOP("TOrvelError", "disk full"); break;
    case EDQUOT: reason = QT_TRANSLATE_NOOP("TOrvelError", "disk quota used up"); break;
    case EROFS: reason = QT_TRANSLATE_NOOP("TOrvelError", "read-only file system"); break;
    case EACCES:
    case EPERM: reason = QT_TRANSLATE_NOOP("TOrvelError", "permission denied"); break;
    case EISDIR: reason = QT_TRANSLATE_NOOP("TOrvelError", "a folder has that name"); break;
    case ENOENT: reason = QT_TRANSLATE_NOOP("TOrvelError", "its folder does not exist"); break;
    case ENOTDIR: reason = QT_TRANSLATE_NOOP("TOrvelError", "part of its folder is a file"); break;
    case ENAMETOOLONG: reason = QT_TRANSLATE_NOOP("TOrvelError", "the name is too long"); break;
    case EIO: reason = QT_TRANSLATE_NOOP("TOrvelError", "input/output error on the disk"); break;
    case EFBIG: reason = QT_TRANSLATE_NOOP("TOrvelError", "file too large"); break;
    // An errno without a phrase above gets the C library's own text, which does not pass through
    // ErrorText.
    default: return std::strerror(error);
    }
    return ErrorText(reason);
}

} // namespace orvel
