/*
 * Turns the catalogue's verdict on a site address into a failure of kind SiteAddress, or a default
 * one when it finds no problem.
 */
#include "app/flows/site_address.h"

#include "base/utf8_text.h"
#include "catalogue/site_urls.h"

namespace orvel {

TFailure SiteAddressFailure(const std::string& url)
{
    const std::string problem = UnusableSiteAddress(url);
    if (problem.empty())
        return {};
    return TFailure::Of(FailureKind::SiteAddress, {},
                        FromUtf8(problem) + QStringLiteral("; set it in Option > Site ..."));
}

} // namespace orvel
