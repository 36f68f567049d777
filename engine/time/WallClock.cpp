/*
 * Gives the time in whole seconds and parses ISO 8601 text. Until Set is called, Now reads the
 * system clock; afterwards it adds the real time counted by Time since then to the set moment, so
 * the result moves on only as frames advance. ParseIso8601 uses none of this state and gives a UTC
 * time or nothing.
 */
#include "engine/time/WallClock.h"

#include "engine/time/Time.h"

#include <cmath>

namespace engine {

using namespace std::chrono;

namespace {

// The decimal number in text[at, at + n), or -1 unless those are n ASCII digits.
int Digits(std::string_view text, size_t at, size_t n) {
    if (at + n > text.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

void WallClock::Set(TimePoint at) {
    s_at = at;
    s_realAtSet = Time::RealtimeSinceStartup();
    s_set = true;
}

WallClock::TimePoint WallClock::Now() {
    if (!s_set) return floor<seconds>(system_clock::now());
    // Time::Reset can put the real clock behind s_realAtSet; the clamp then holds the result at
    // the set moment. Otherwise 2.7 s passed adds 2 s.
    const double passed = std::max(0.0, Time::RealtimeSinceStartup() - s_realAtSet);
    return s_at + seconds(static_cast<long long>(std::floor(passed)));
}

std::optional<WallClock::TimePoint> WallClock::ParseIso8601(std::string_view text) {
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    // A failed Digits gives -1, which the lower bounds reject. Dates such as 30 February or month
    // 13 are left to ok() below.
    if (y < 1 || mo < 1 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    const year_month_day ymd{year{y} / static_cast<unsigned>(mo) / static_cast<unsigned>(d)};
    if (!ymd.ok()) return std::nullopt;
    size_t at = 19;
    // A fraction needs at least one digit; its value is dropped.
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == first) return std::nullopt;
    }
    int offsetMin = 0;
    if (at < text.size()) {
        const std::string_view zone = text.substr(at);
        if (zone == "Z" || zone == "z") {
            at = text.size();
        } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
            const int zh = Digits(zone, 1, 2), zm = Digits(zone, 4, 2);
            if (zh < 0 || zh > 23 || zm < 0 || zm > 59) return std::nullopt;
            offsetMin = (zh * 60 + zm) * (zone[0] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    const TimePoint local = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
    // The offset is how far local time is ahead of UTC: 12:00:00+02:00 gives 120 minutes and so
    // 10:00:00. Text without a zone keeps offset 0 and is read as UTC.
    return local - minutes{offsetMin};
}

} // namespace engine
