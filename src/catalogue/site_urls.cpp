/*
 * Checks whether an address can serve as the site's base URL and words the outcome for the user.
 * ProblemOf finds the first problem, and the two public functions translate it, one as a full
 * sentence and the other as a clause inside a longer message.
 */
#include "catalogue/site_urls.h"

#include "net/url.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvel {

namespace {

enum class TUrlProblem { None, Scheme, Blank, Host, Port, Slash };

TUrlProblem ProblemOf(std::string_view url)
{
    if (url.substr(0, 7) != "http://" && url.substr(0, 8) != "https://")
        return TUrlProblem::Scheme;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as blanks.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return TUrlProblem::Blank;
    // Read as every request reads it: no port to connect to is port 0.
    const TUrlParts parts = SplitUrl(url);
    if (parts.host.empty())
        return TUrlProblem::Host;
    if (parts.port == 0)
        return TUrlProblem::Port;
    if (url.back() != '/')
        return TUrlProblem::Slash;
    return TUrlProblem::None;
}

// The context of the site's addresses' translations.
struct TSiteAddress {
    Q_DECLARE_TR_FUNCTIONS(TSiteAddress)
};

} // namespace

std::string SiteBaseUrlProblem(std::string_view url)
{
    switch (ProblemOf(url)) {
    case TUrlProblem::None: return {};
    case TUrlProblem::Scheme: return TSiteAddress::tr("It must begin with http:// or https://.").toStdString();
    case TUrlProblem::Blank: return TSiteAddress::tr("It must not hold blanks or control characters.").toStdString();
    case TUrlProblem::Host: return TSiteAddress::tr("It must name a host, as in http://www.example.jp/.").toStdString();
    case TUrlProblem::Port: return TSiteAddress::tr("Its port must be a number from 1 to 65535.").toStdString();
    case TUrlProblem::Slash: return TSiteAddress::tr("It must end with /.").toStdString();
    }
    return {};
}

std::string UnusableSiteAddress(std::string_view url, std::string_view where)
{
    QString clause;
    switch (ProblemOf(url)) {
    case TUrlProblem::None: return {};
    case TUrlProblem::Scheme: clause = TSiteAddress::tr("it must begin with http:// or https://"); break;
    case TUrlProblem::Blank: clause = TSiteAddress::tr("it must not hold blanks or control characters"); break;
    case TUrlProblem::Host: clause = TSiteAddress::tr("it must name a host, as in http://www.example.jp/"); break;
    case TUrlProblem::Port: clause = TSiteAddress::tr("its port must be a number from 1 to 65535"); break;
    case TUrlProblem::Slash: clause = TSiteAddress::tr("it must end with /"); break;
    }
    // No space stands between %1 and %2, so where must bring its own. One arg call fills all three
    // places, so a "%3A" inside url is not taken for the place of the clause.
    return TSiteAddress::tr("the site address %1%2 is not usable: %3")
        .arg(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
             QString::fromUtf8(where.data(), static_cast<qsizetype>(where.size())), clause)
        .toStdString();
}

} // namespace orvel
