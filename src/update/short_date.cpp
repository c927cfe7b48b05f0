/*
 * Turns the short dates people write into full calendar dates and back into text of fixed width.
 * Reading goes in three steps: split the text into numbers, fill the missing parts from today and
 * place a short year in its century, then check the result against the calendar. Today is a
 * parameter, so reading itself does not depend on the clock.
 */
#include "update/short_date.h"

#include "base/orvel_error.h"

#include <cstdio>
#include <ctime>

namespace orvel {

namespace {

constexpr int TwoDigitYearWindow = 50;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Takes the unchecked numbers as read, up to nine digits each. The month is checked before it
// indexes the table.
bool IsValidDate(long long year, long long month, long long day)
{
    static constexpr int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    int days = DaysInMonth[month - 1];
    if (month == 2 && IsLeapYear(static_cast<int>(year)))
        days = 29;
    return day <= days;
}

[[noreturn]] void ThrowInvalidFormat()
{
    throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Invalid date format")));
}

} // namespace

TCalendarDate LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TCalendarDate ReadShortDate(std::string_view text, const TCalendarDate& today)
{
    long long values[3] = {0, 0, 0};
    int count = 0;
    bool yearHasMoreThanTwoDigits = false;
    long long current = 0;
    int digits = 0;

    // Ends a number at "/" or at the end of the text. No digits since the last "/" is an error, as
    // in "5//6", and so is a fourth number.
    auto closeNumber = [&] {
        if (digits == 0 || count == 3)
            ThrowInvalidFormat();
        // Digits are counted, not the value: "0005/1/2" means the year 5 and is not moved to
        // another century.
        if (count == 0 && digits > 2)
            yearHasMoreThanTwoDigits = true;
        values[count++] = current;
        current = 0;
        digits = 0;
    };

    // Blanks are skipped even between digits, so "1 2/5" reads as "12/5".
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // More digits than any date holds cannot be a number of one.
            if (++digits > 9)
                ThrowInvalidFormat();
            current = current * 10 + (c - '0');
        } else if (c == '/') {
            closeNumber();
        } else if (c != ' ') {
            ThrowInvalidFormat();
        }
    }
    // A closing "/" leaves no digits here, so "5/6/" reads like "5/6".
    if (digits > 0)
        closeNumber();

    long long year = today.year;
    long long month = today.month;
    // Stays 0 for a text without numbers, which the date check then rejects.
    long long day = 0;
    if (count == 3) {
        year = values[0];
        month = values[1];
        day = values[2];
    } else if (count == 2) {
        month = values[0];
        day = values[1];
    } else if (count == 1) {
        day = values[0];
    }
    if (year >= 0 && year < 100 && !yearHasMoreThanTwoDigits) {
        // If today is in 2024, the window starts at 1974 and the base century is 1900: 80 becomes
        // 1980, while 30 gives 1930, which is too early, and becomes 2030.
        const long long windowStart = today.year - TwoDigitYearWindow;
        year += windowStart / 100 * 100;
        if (year < windowStart)
            year += 100;
    }
    if (!IsValidDate(year, month, day))
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "%1-%2-%3 is not a valid date specification"),
                                    {std::to_string(year), std::to_string(month), std::to_string(day)}));
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::string FormatDate(const TCalendarDate& date)
{
    char buffer[32];
    // Zero padding makes the texts of valid dates sort in date order.
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", date.year, date.month, date.day);
    return buffer;
}

} // namespace orvel
