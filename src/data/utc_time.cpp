#include "data/utc_time.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

namespace {

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void append_two(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int number(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::int64_t utc_seconds(const utc_fields& t) {
    return days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
           t.hour * 3600 + t.minute * 60 + t.second;
}

utc_fields utc_fields_of(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // The inverse of days_from_civil.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    utc_fields t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2);
    const int s = static_cast<int>(rest);
    t.hour = s / 3600;
    t.minute = s / 60 % 60;
    t.second = s % 60;
    return t;
}

std::string iso_utc_text(std::int64_t seconds) {
    const utc_fields t = utc_fields_of(seconds);
    std::string text = std::to_string(t.year) + "-";
    append_two(text, t.month);
    text += '-';
    append_two(text, t.day);
    text += 'T';
    append_two(text, t.hour);
    text += ':';
    append_two(text, t.minute);
    text += ':';
    append_two(text, t.second);
    return text + "Z";
}

std::string utc_stamp(std::int64_t seconds) {
    const utc_fields t = utc_fields_of(seconds);
    std::string text = std::to_string(t.year);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    for (const int field : {t.month, t.day}) append_two(text, field);
    text += 'T';
    for (const int field : {t.hour, t.minute, t.second}) append_two(text, field);
    return text + "Z";
}

std::optional<utc_fields> read_utc_stamp(std::string_view text) {
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z' || !digits(text.substr(0, 8)) ||
        !digits(text.substr(9, 6)))
        return std::nullopt;
    return checked_fields(number(text.substr(0, 4)), number(text.substr(4, 2)), number(text.substr(6, 2)),
                          number(text.substr(9, 2)), number(text.substr(11, 2)), number(text.substr(13, 2)));
}

std::optional<utc_fields> read_date_time(std::string_view t, bool space_allowed) {
    if (t.size() < 19 || !digits(t.substr(0, 4)) || t[4] != '-' || !digits(t.substr(5, 2)) || t[7] != '-' ||
        !digits(t.substr(8, 2)) || (t[10] != 'T' && !(space_allowed && t[10] == ' ')) || !digits(t.substr(11, 2)) ||
        t[13] != ':' || !digits(t.substr(14, 2)) || t[16] != ':' || !digits(t.substr(17, 2)))
        return std::nullopt;
    return checked_fields(number(t.substr(0, 4)), number(t.substr(5, 2)), number(t.substr(8, 2)),
                          number(t.substr(11, 2)), number(t.substr(14, 2)), number(t.substr(17, 2)));
}

std::optional<utc_fields> checked_fields(std::int64_t year, int month, int day, int hour, int minute, int second) {
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60)
        return std::nullopt;
    const int days = month == 2 && is_leap(year) ? 29 : month_days[month - 1];
    if (day > days) return std::nullopt;
    return utc_fields{year, month, day, hour, minute, second};
}

}  // namespace brinmar
