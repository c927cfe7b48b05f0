#pragma once

#include <QString>

namespace orvel {

// The standard words of an HTTP status ("Not Found" for 404), as the
// protocol names them; empty for a status it does not name.
QString StatusWords(int status);

} // namespace orvel
