#pragma once

#include "base/failure.h"

#include <string>

namespace orvel {

// Why a flow cannot use the site address url (SiteAddress: "the site
// address X is not usable: ...; set it in Option > Site ..."); None when
// it can.
TFailure SiteAddressFailure(const std::string& url);

} // namespace orvel
