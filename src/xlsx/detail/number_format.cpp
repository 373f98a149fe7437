#include "xlsx/detail/number_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace xlsx {

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

namespace {

bool isElapsedTimeGroup(std::string_view group)
{
    // [h], [hh], [mm], [ss] ...: one letter repeated.
    if (group.empty())
        return false;
    const char c = char(std::tolower((unsigned char)group[0]));
    if (c != 'h' && c != 'm' && c != 's')
        return false;
    for (char g : group)
        if (std::tolower((unsigned char)g) != c)
            return false;
    return true;
}

} // namespace

bool isDateFormatCode(std::string_view code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
        case ';':
            return false; // only the first section decides
        case '"': {
            const auto close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
            break;
        }
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is shown (or padded with) literally
            break;
        case '[': {
            const auto close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                return false;
            if (isElapsedTimeGroup(code.substr(i + 1, close - i - 1)))
                return true;
            i = close;
            break;
        }
        default:
            switch (std::tolower((unsigned char)c)) {
            case 'd':
            case 'm':
            case 'y':
            case 'h':
            case 's':
                return true;
            }
        }
    }
    return false;
}

namespace {

// Civil date from a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long long z, int &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yy + (m <= 2));
}

std::string format(int y, unsigned mo, unsigned d, long long secondOfDay, bool withDate)
{
    char buf[40];
    const int h = int(secondOfDay / 3600), mi = int(secondOfDay / 60 % 60),
              s = int(secondOfDay % 60);
    if (withDate)
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, mo, d, h, mi, s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    return buf;
}

} // namespace

std::optional<std::string> serialDateText(double serial, bool date1904)
{
    // Beyond 9999-12-31 or before the epoch Excel shows no date either.
    if (!(serial >= 0 && serial < 2958466))
        return std::nullopt;
    const long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    const long long secondOfDay = seconds % 86400;
    if (days == 0 && !date1904)
        return format(0, 0, 0, secondOfDay, false);
    if (!date1904 && days == 60) // the day Excel keeps for Lotus 1-2-3's leap year 1900
        return format(1900, 2, 29, secondOfDay, true);
    // 1900 system: day 1 is 1900-01-01, and days after the phantom 29 February are one
    // ahead. 1904 system: day 0 is 1904-01-01.
    long long sinceEpoch;
    if (date1904)
        sinceEpoch = days - 24107; // 1904-01-01 is day -24107 from 1970-01-01
    else
        sinceEpoch = days - (days < 60 ? 25568 : 25569);
    if (date1904 && days == 0 && serial < 1)
        return format(0, 0, 0, secondOfDay, false);
    int y;
    unsigned m, d;
    civilFromDays(sinceEpoch, y, m, d);
    return format(y, m, d, secondOfDay, true);
}

std::optional<std::string> isoDateText(std::string_view iso)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    const std::string text(iso);
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) {
        n = std::sscanf(text.c_str(), "%2d:%2d:%lf", &h, &mi, &s);
        if (n < 2)
            return std::nullopt;
        return format(0, 0, 0, h * 3600LL + mi * 60 + std::llround(s), false);
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s >= 61)
        return std::nullopt;
    return format(y, unsigned(mo), unsigned(d), h * 3600LL + mi * 60 + (long long)s, true);
}

std::string numberText(double value)
{
    char buf[64];
    // Whole numbers in full up to 1e21, as JavaScript prints them; beyond, in exponent form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e21) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value == 0 ? 0.0 : value,
                                     std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace xlsx
