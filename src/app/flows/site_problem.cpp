/*
 * Words why a site address is unusable, adding where to set it; a null QString means usable.
 */
#include "app/flows/site_problem.h"

#include "base/utf8_text.h"
#include "catalogue/site_urls.h"

namespace orvel {

QString SiteProblem(const std::string& url)
{
    const std::string problem = UnusableSiteAddress(url);
    return problem.empty() ? QString() : FromUtf8(problem) + QStringLiteral("; set it in Option > Site ...");
}

} // namespace orvel
