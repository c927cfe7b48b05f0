#pragma once

#include <QString>

#include <string_view>

namespace orvel {

// The program holds its text as UTF-8 bytes; widgets take QString.
inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace orvel
