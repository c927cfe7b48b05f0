/*
 * Checks the addresses built from a site base and the messages for a base that will not do.
 * ListingUrl and RankingUrl put their path straight after the base, which is why a base has to end
 * with a slash. SiteBaseUrlProblem returns a sentence, or an empty string for a usable base, and
 * UnusableSiteAddress wraps that sentence for the user.
 */
#include "catalogue/site_urls.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SiteUrls, ListingAndRanking)
{
    // The second argument shows only in the last escaped byte, %60 for 4 and %6E for 11. The third
    // follows p= unchanged.
    EXPECT_EQ(ListingUrl("http://h/", 4, 0),
              "http://h/db/database.cgi?did=data2&tid=list2&word=2&print=50&equal3=%82%60;p=0");
    EXPECT_EQ(ListingUrl("http://h/", 11, 12),
              "http://h/db/database.cgi?did=data2&tid=list2&word=2&print=50&equal3=%82%6E;p=12");
    EXPECT_EQ(RankingUrl("http://h/", "123"), "http://h/dlrank/dlranklog.cgi?dl=123");
}

TEST(SiteUrls, WhatABaseMustBe)
{
    struct Case {
        const char* url;
        const char* problem; // empty: it will do
    };
    // Only one problem is reported per address. The scheme must be in lower case, ports 0 and
    // 65536 lie just outside the range, and text after a closing bracket counts as a bad port.
    const Case cases[] = {
        {"http://127.0.0.1:8642/", ""},
        {"https://www.example.jp/music/", ""},
        {"http://h/", ""},
        {"ftp://h/", "It must begin with http:// or https://."},
        {"HTTP://h/", "It must begin with http:// or https://."},
        {"www.example.jp/", "It must begin with http:// or https://."},
        {"", "It must begin with http:// or https://."},
        {"http:///db/", "It must name a host, as in http://www.example.jp/."},
        {"http://:80/", "It must name a host, as in http://www.example.jp/."},
        {"http://h:port/", "Its port must be a number from 1 to 65535."},
        {"http://h:0/", "Its port must be a number from 1 to 65535."},
        {"http://h:65536/", "Its port must be a number from 1 to 65535."},
        {"http://h:/", "Its port must be a number from 1 to 65535."},
        {"http://h", "It must end with /."},
        {"http://h/music", "It must end with /."},
        {"http://h/my music/", "It must not hold blanks or control characters."},
        {"http://h/\t/", "It must not hold blanks or control characters."},
        // IPv6 addresses, in brackets.
        {"http://[::1]:8642/", ""},
        {"https://[2001:db8::7]/orvel/", ""},
        {"http://[::1/", "It must name a host, as in http://www.example.jp/."},
        {"http://[::1]x/", "Its port must be a number from 1 to 65535."},
        {"http://[::1]:99999/", "Its port must be a number from 1 to 65535."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiteBaseUrlProblem(c.url), c.problem) << c.url;
    // An empty problem stays empty. Otherwise the sentence loses its capital and its full stop to
    // fit after the address.
    EXPECT_EQ(UnusableSiteAddress("http://h/"), "");
    EXPECT_EQ(UnusableSiteAddress("127.0.0.1:18642/"),
              "the site address 127.0.0.1:18642/ is not usable: it must begin with http:// or https://");
    EXPECT_EQ(UnusableSiteAddress("http://h:0/"), "the site address http://h:0/ is not usable: its port must be a "
                                                  "number from 1 to 65535");
}

} // namespace
} // namespace orvel
