/*
 * Converts between UTC date-times and the fixed 19-character text of the save files. ToStrH and
 * ToDateH undo each other for years 1 to 9999, and both fall back to MinDate for input they cannot
 * represent. ToDateH checks length, separators, ranges and calendar before calling Make, which
 * does no checking itself.
 */
#include "game/persistence/RuvoDate.h"

#include "engine/time/WallClock.h"

#include <cstdio>

using namespace std::chrono;

namespace {

// The decimal number in text[at, at + n), or -1 unless those are n ASCII digits.
int Digits(std::string_view text, size_t at, size_t n) {
    // Reads without a bounds check, so the caller must have fixed the length first, as ToDateH
    // does.
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

DateTime RuvoDate::MinDate() {
    return Make(1, 1, 1);
}

DateTime RuvoDate::Make(int year, int month, int day, int hour, int minute, int second) {
    const sys_days d{std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day)};
    return d + hours{hour} + minutes{minute} + seconds{second};
}

DateTime RuvoDate::UtcNow() {
    return engine::WallClock::Now();
}

std::string RuvoDate::ToStrH(DateTime date) {
    // Floors instead of truncating so that times before 1970 keep a non-negative time of day: one
    // second before the epoch gives 1969-12-31 and 23:59:59.
    const sys_days day = floor<days>(date);
    const year_month_day ymd{day};
    if (ymd.year() < std::chrono::year{1} || ymd.year() > std::chrono::year{9999}) return ToStrH(MinDate());
    const hh_mm_ss<seconds> t{date - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(t.hours().count()), static_cast<int>(t.minutes().count()),
                  static_cast<int>(t.seconds().count()));
    return buf;
}

DateTime RuvoDate::ToDateH(std::string_view text) {
    if (text.size() != TIME_FORMAT.size()) return MinDate();
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return MinDate();
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    // A failed Digits gives -1, which must be caught here, before month and day are cast to
    // unsigned.
    if (y < 1 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return MinDate();
    const year_month_day ymd{std::chrono::year{y} / static_cast<unsigned>(mo) / static_cast<unsigned>(d)};
    // Catches what the ranges let through, such as month 13, day 0 or 2019-02-29.
    if (!ymd.ok()) return MinDate();
    return Make(y, mo, d, h, mi, s);
}
