#pragma once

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

// "Unable to open file "<path>"" and friends: the messages the user sees.
inline std::string QuotedPathMessage(std::string_view prefix, std::string_view path)
{
    std::string message(prefix);
    message += " \"";
    message += path;
    message += '"';
    return message;
}

[[noreturn]] inline void ThrowListIndexError(long long index)
{
    throw TOrvelError("List index (" + std::to_string(index) + ") out of bounds");
}

} // namespace orvel
