#pragma once

#include <string>
#include <string_view>

namespace orvel {

struct TCalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const TCalendarDate&, const TCalendarDate&) = default;
};

// Today's date in local time.
TCalendarDate LocalToday();

// Reads a date in the program's short-date format "y/m/d": up to three
// numbers separated by "/", blanks skipped. Two numbers are month and day in
// today's year, one number is the day in today's month. A year written with
// at most two digits is moved into the hundred years that begin fifty years
// before today's year.
// Throws TOrvelError "Invalid date format" for any other character or more
// than three numbers, and "Y-M-D is not a valid date specification" for
// numbers that make no date.
TCalendarDate ReadShortDate(std::string_view text, const TCalendarDate& today);

// "yyyy/mm/dd".
std::string FormatDate(const TCalendarDate& date);

} // namespace orvel
