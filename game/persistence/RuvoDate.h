#pragma once
// Dates of the save data: UTC date-times to the second, held as DateTime for the code and as text in the
// one layout TIME_FORMAT for the files. Save dates are only compared with one another.

#include <chrono>
#include <string>
#include <string_view>

using DateTime = std::chrono::sys_seconds;

struct RuvoDate {
    // Four-digit year, two-digit month, day, 24-hour hour, minute and second, a literal 'T' between date and
    // time, no fraction, no zone: 2019-01-15T00:00:00.
    static constexpr std::string_view TIME_FORMAT = "yyyy-MM-ddTHH:mm:ss";

    // 0001-01-01T00:00:00: the date of data that has none; earlier than every save.
    static DateTime MinDate();
    // A UTC date-time from its parts; month 1..12, day 1..31.
    static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The current UTC time, to the second: the game's wall clock (the system clock unless a run sets it).
    static DateTime UtcNow();

    // The date in TIME_FORMAT; a year outside 1..9999 is written as the minimum date.
    static std::string ToStrH(DateTime date);
    // Parses exactly TIME_FORMAT; the minimum date when the text does not match or names no real time.
    static DateTime ToDateH(std::string_view text);
};
