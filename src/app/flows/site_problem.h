#pragma once

#include <QString>

#include <string>

namespace orvel {

// Why a flow cannot use the site address url, for the status line's reason:
// "the site address X is not usable: ...; set it in Option > Site ...";
// empty when it can.
QString SiteProblem(const std::string& url);

} // namespace orvel
