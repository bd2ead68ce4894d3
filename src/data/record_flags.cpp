// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>
#include <cstdint>
#include <vector>

#include "data/data_set.h"
#include "data/quality_flags.h"

namespace brinmar {

// The data set's edge of the quality tests: each stored channel handed over
// as a plain series.
std::vector<std::uint8_t> HYP_Data::record_flags() const {
    // The gap test needs only the times, so it runs on every data set.
    std::vector<double> times;
    times.reserve(records.size());
    for (const record_view r : records) times.push_back(r.time);
    // Starting at pass works because combine_flags keeps the worse flag, so each test can only
    // raise a record's flag.
    std::vector<std::uint8_t> flags(records.size(), flag_pass);
    combine_flags(flags, gap_flags(times, quality.max_gap_ms));
    // The temperature-bin and decoder-loss tests run only when there is one check per record. A
    // data set whose checks do not match its records skips both.
    if (record_checks.size() == records.size()) {
        std::vector<double> temperatures;
        std::vector<std::uint32_t> lost;
        temperatures.reserve(records.size());
        lost.reserve(records.size());
        for (const decoder_check& check : record_checks) {
            temperatures.push_back(check.internal_temp);
            lost.push_back(check.lost_before);
        }
        combine_flags(flags, temperature_bin_flags(temperatures, temp_bins));
        combine_flags(flags, decoder_loss_flags(lost));
    }
    std::vector<double> column(records.size());
    for (const bool is_a : {true, false}) {
        // Both a and c are read up to a_wl.size() channels. A record with fewer values gets NaN
        // for the missing ones, which the gross range test flags as missing.
        for (std::size_t k = 0; k < a_wl.size(); ++k) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                const channel_values values = is_a ? records[i].a : records[i].c;
                column[i] = k < values.size() ? values[k] : std::numeric_limits<double>::quiet_NaN();
            }
            combine_flags(flags, gross_range_flags(column, quality.fail_min, quality.fail_max, quality.suspect_min,
                                                   quality.suspect_max));
            combine_flags(flags, spike_flags(column, quality.spike_suspect, quality.spike_fail));
            combine_flags(flags, flat_line_flags(column, quality.flat_suspect, quality.flat_fail, quality.flat_tolerance));
        }
    }
    return flags;
}

}  // namespace brinmar
