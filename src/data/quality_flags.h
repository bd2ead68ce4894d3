#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brinmar {

// Quality flags per record in the manner of the U.S. IOOS QARTOD tests
// (U.S. Integrated Ocean Observing System, 2020: Manual for Real-Time Quality
// Control of ... Data, the gross range, spike, flat line and timing/gap
// tests), with QARTOD's flag values. A record's flag is the worst of its
// tests: missing, then fail, then suspect, then pass.
enum quality_flag : std::uint8_t {
    flag_pass = 1,
    flag_not_evaluated = 2,
    flag_suspect = 3,
    flag_fail = 4,
    flag_missing = 9,
};

// Outside [fail_min, fail_max]: fail; else outside [suspect_min,
// suspect_max]: suspect; not finite: missing.
std::vector<std::uint8_t> gross_range_flags(std::span<const double> values, double fail_min, double fail_max,
                                            double suspect_min, double suspect_max);

// |x(i) - (x(i-1) + x(i+1)) / 2| above fail_threshold: fail, above
// suspect_threshold: suspect, where it is not smaller than either
// neighbour's departure (the good values either side of a spike depart by
// half of it and pass). The first and last values, which have no two
// neighbours, are not evaluated.
std::vector<std::uint8_t> spike_flags(std::span<const double> values, double suspect_threshold,
                                      double fail_threshold);

// A value within `tolerance` of each of the `fail_count` (`suspect_count`)
// values before it: fail (suspect). Counts of 0 switch that level off.
std::vector<std::uint8_t> flat_line_flags(std::span<const double> values, std::size_t suspect_count,
                                          std::size_t fail_count, double tolerance);

// A record more than max_gap_ms after the one before it: suspect (something
// was lost before it); a time running backwards: fail.
std::vector<std::uint8_t> gap_flags(std::span<const double> times_ms, double max_gap_ms);

// The meter's internal temperature (degrees C) outside the device file's
// temperature bins: suspect, as the decoder then holds the compensation of
// the nearest bin instead of interpolating it. A temperature that is not a
// number (not known) and an empty list of bins: not evaluated.
std::vector<std::uint8_t> temperature_bin_flags(std::span<const double> temperatures_c,
                                                std::span<const double> bins_c);

// The decoder's own checks: a record after records the decoder lost or
// dropped (cut short, damaged, wrong checksum): suspect, something was lost
// before it, as the gap test says of a late record.
std::vector<std::uint8_t> decoder_loss_flags(std::span<const std::uint32_t> lost_before);

// The thresholds the data set's flags use (1/m for a and c). QARTOD leaves
// them to the operator; these suit the meter's range and its usual noise.
struct quality_settings {
    double fail_min = -0.5, fail_max = 15.0;        // gross range, a and c
    double suspect_min = -0.05, suspect_max = 10.0;
    double spike_suspect = 0.05, spike_fail = 0.5;  // departure from the neighbours' mean
    std::size_t flat_suspect = 10, flat_fail = 40;  // identical values in a row (a stuck channel)
    double flat_tolerance = 0.0;
    double max_gap_ms = 1000.0;  // time between records
};

// The worse of the two flags, record by record, into `into`.
void combine_flags(std::vector<std::uint8_t>& into, std::span<const std::uint8_t> other);

}  // namespace brinmar
