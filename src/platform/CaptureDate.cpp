/*
 * Scans date and time with a single sscanf, checks the ranges, and writes Out only once the text
 * has passed them.
 */
#include "CaptureDate.h"

#include <cstdio>

namespace tavrix {

bool ParseCaptureDate(const std::string& Value, std::tm& Out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char a = 0, b = 0, t = 0;
    const int n = std::sscanf(Value.c_str(), "%4d%c%2d%c%2d%c%2d:%2d:%2d", &y, &a, &mo, &b, &d, &t,
                              &h, &mi, &s);
    if (n < 5 || a != b || (a != ':' && a != '-')) return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
    Out = std::tm{};
    Out.tm_year = y - 1900;
    Out.tm_mon = mo - 1;
    Out.tm_mday = d;
    // The separators count as fields too: 5 make a date, 8 reach the minutes, 9 the seconds;
    // "2024-07-09T14" gives 7 and so midnight.
    Out.tm_hour = n >= 8 ? h : 0;
    Out.tm_min = n >= 8 ? mi : 0;
    Out.tm_sec = n >= 9 ? s : 0;
    Out.tm_isdst = -1;
    // Day of the week and of the year, for %a, %j and the like.
    std::tm copy = Out;
    if (timegm(&copy) != -1) {
        Out.tm_wday = copy.tm_wday;
        Out.tm_yday = copy.tm_yday;
    }
    return true;
}

}  // namespace tavrix
