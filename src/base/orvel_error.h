#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvel {

// An error raised by the program's own operations. Its message is shown to
// the user as it stands by the application's error report, so it is written
// for the user.
class OrvelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    throw OrvelError("List index (" + std::to_string(index) + ") out of bounds");
}

} // namespace orvel
