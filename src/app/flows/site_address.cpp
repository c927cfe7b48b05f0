/*
 * Turns the text UnusableSiteAddress gives for an address into a SiteAddress failure that names
 * the menu entry to correct it; empty text gives a default TFailure.
 */
#include "app/flows/site_address.h"

#include "base/utf8_text.h"
#include "catalogue/site_urls.h"

#include <QCoreApplication>

namespace orvel {

TFailure SiteAddressFailure(const std::string& url)
{
    const std::string problem = UnusableSiteAddress(url);
    if (problem.empty())
        return {};
    return TFailure::Of(
        FailureKind::SiteAddress, {},
        QCoreApplication::translate("TSiteAddress", "%1; set it in Option > Site ...").arg(FromUtf8(problem)));
}

} // namespace orvel
