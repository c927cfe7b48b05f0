/*
 * Pins down how ReadShortDate fills in a partly typed date from a given day, and what it throws
 * when it can't. Good results go through FormatDate, so the expected dates are zero-padded, while
 * the TOrvelError messages show the numbers as read, without padding. The day taken as today is
 * passed in, so no result depends on the clock.
 */
#include "update/short_date.h"
#include "base/orvel_error.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ShortDate, ReadsOneTwoOrThreeNumbers)
{
    const TCalendarDate today{2024, 6, 15};
    struct Case {
        std::string text;
        std::string date;
    };
    const std::vector<Case> cases = {
        {"2008/1/5", "2008/01/05"},  {"2008/01/05", "2008/01/05"}, {" 2008 / 1 / 5 ", "2008/01/05"},
        {"08/1/5", "2008/01/05"}, // into the window 1974..2073
        {"73/1/5", "2073/01/05"},    {"74/1/5", "1974/01/05"},     {"0/1/5", "2000/01/05"},
        {"008/1/5", "0008/01/05"}, // three digits: taken as written
        {"1/5", "2024/01/05"},     // month and day in this year
        {"5", "2024/06/05"},       // day in this month
        {"2000/2/29", "2000/02/29"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDate(ReadShortDate(c.text, today)), c.date) << c.text;
}

TEST(ShortDate, WindowFollowsTheCurrentYear)
{
    // The window runs from 50 years before the current year to 49 after it: 2026 gives 1976..2075,
    // so 76 falls back to 1976 while 75 goes on to 2075.
    EXPECT_EQ(FormatDate(ReadShortDate("08/1/5", {2026, 12, 17})), "2008/01/05");
    EXPECT_EQ(FormatDate(ReadShortDate("76/1/5", {2026, 12, 17})), "1976/01/05");
    EXPECT_EQ(FormatDate(ReadShortDate("75/1/5", {2026, 12, 17})), "2075/01/05");
}

TEST(ShortDate, Errors)
{
    const TCalendarDate today{2024, 6, 15};
    struct Case {
        std::string text;
        std::string error;
    };
    // Spaces are skipped but a tab isn't. Blank text passes the format check without a number,
    // which leaves day 0 of the current month for the calendar check to refuse.
    const std::vector<Case> cases = {
        {"2008-01-05", "Invalid date format"},
        {"2008/1/5/1", "Invalid date format"},
        {"2008//5", "Invalid date format"},
        {"\t2008/1/5", "Invalid date format"},
        {"1234567890/1/1", "Invalid date format"},
        {"", "2024-6-0 is not a valid date specification"},
        {"  ", "2024-6-0 is not a valid date specification"},
        {"2008/13/1", "2008-13-1 is not a valid date specification"},
        {"2007/2/29", "2007-2-29 is not a valid date specification"},
        {"2008/1/", "2024-2008-1 is not a valid date specification"}, // two numbers: month, day
        {"0000/1/1", "0-1-1 is not a valid date specification"},
    };
    for (const Case& c : cases) {
        try {
            ReadShortDate(c.text, today);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const TOrvelError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
}

} // namespace
} // namespace orvel
