#include "data/continuous_split.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>
#include <cmath>

#include "data/utc_time.h"

namespace brinmar {

std::int64_t split_period_seconds(continuous_split split) {
    switch (split) {
        case continuous_split::hourly: return 3600;
        case continuous_split::daily: return 86400;
        case continuous_split::never: break;
    }
    return 0;
}

std::int64_t split_period_start(continuous_split split, const meter_clock_start& start, double record_meter_ms) {
    const std::int64_t period_s = split_period_seconds(split);
    assert(period_s > 0);
    // Whole milliseconds, so that a record stamped exactly on the hour is the
    // new hour's and not, by a rounding error, the old one's.
    const auto utc_ms = start.utc_seconds * 1000 + static_cast<std::int64_t>(std::floor(record_meter_ms - start.meter_ms));
    const std::int64_t period_ms = period_s * 1000;
    const std::int64_t quotient = utc_ms / period_ms - (utc_ms % period_ms < 0 ? 1 : 0);
    return quotient * period_s;
}

std::string split_file_name(const std::string& chosen, std::int64_t period_start_utc_seconds) {
    const auto folder_end = chosen.find_last_of("/\\");
    const auto name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
    auto dot = chosen.rfind('.');
    // A name that only begins with a dot (".dat") has no extension.
    if (dot == std::string::npos || dot <= name_start) dot = chosen.size();
    return chosen.substr(0, dot) + "_" + utc_stamp(period_start_utc_seconds) + chosen.substr(dot);
}

}  // namespace brinmar
