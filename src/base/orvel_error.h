#pragma once

#include <QtGlobal>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orvel {

// An error raised by the program's own operations. Its message is shown to
// the user as it stands by the application's error report, so it is written
// for the user.
class TOrvelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // reason: why, in plain words ("disk full"), for a caller that tells the
    // user what failed in words of its own.
    TOrvelError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason))
    {
    }
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Why a call of the system failed, in plain words, from its errno.
std::string SystemErrorReason(int error);

// A message of the program's own in the user's language: source is its
// English, marked with QT_TRANSLATE_NOOP("TOrvelError", ...); %1 and on
// take args.
std::string ErrorText(const char* source, std::initializer_list<std::string_view> args = {});

// "Unable to open file "<path>"" and friends: the messages the user sees.
inline std::string QuotedPathMessage(const char* source, std::string_view path)
{
    return ErrorText(source, {path});
}

[[noreturn]] inline void ThrowListIndexError(long long index)
{
    throw TOrvelError(
        ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "List index (%1) out of bounds"), {std::to_string(index)}));
}

} // namespace orvel
