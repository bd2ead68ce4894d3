#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace brinmar {

// Particulate and dissolved absorption and attenuation from an underway
// system that switches the meter's intake through a 0.2 µm filter now and
// then, after Slade, W. H. et al. (2010), J. Atmos. Oceanic Technol. 27(10),
// 1733-1746, doi:10.1175/2010JTECHO755.1: the filtered spectra, taken in the
// stable middle of each filtered period and interpolated linearly in time
// between periods, are the dissolved part (ag, cg); what the meter measures
// otherwise, less them, is the particulate part (ap, cp).

// Records [first, last] (inclusive) ran through the filter.
struct filtered_period {
    std::size_t first = 0, last = 0;
    bool operator==(const filtered_period&) const = default;
};

// The records inside each scheduled [start, end] interval (ms) of a valve
// schedule; intervals holding no record give no period.
std::vector<filtered_period> periods_from_schedule(std::span<const double> times_ms,
                                                   std::span<const std::pair<double, double>> schedule_ms);

// Filtered periods found in the data: runs of records whose c (one channel,
// 1/m) lies below the level halfway between the series' 5th and 95th
// percentiles, lasting at least min_duration_ms, where that level is at least
// min_step below the 95th percentile (else nothing was filtered).
std::vector<filtered_period> periods_from_steps(std::span<const double> times_ms, std::span<const double> c,
                                                double min_step, double min_duration_ms);

// How periods_from_steps finds the filtered periods: the c channel nearest
// channel_nm, the step and the shortest period. Slade et al. filtered for
// about 10 minutes an hour; a period of 2 minutes or more with c at least
// 0.05 1/m below the unfiltered water's counts.
struct switching_detection {
    double channel_nm = 660.0;
    double min_step = 0.05;  // 1/m
    double min_duration_ms = 120000.0;
};

struct switching_settings {
    double trim = 0.25;  // share of each period left out at either end while the water settles
};

// One filtered reference: the median time and the median spectra of a
// period's stable middle.
struct filtered_reference {
    double time_ms = 0.0;
    std::vector<double> a, c;
};

// a and c as a function of record and channel: value(record, channel).
using spectrum_source = double (*)(const void* context, std::size_t record, std::size_t channel, bool is_a);

std::vector<filtered_reference> filtered_references(std::span<const double> times_ms, std::size_t channels,
                                                    const void* context, spectrum_source value,
                                                    const std::vector<filtered_period>& periods,
                                                    const switching_settings& settings);

// The dissolved spectra at time t: linear in time between the two references
// around t, the nearest one before the first or after the last. `a` and `c`
// are resized to the references' channels.
void dissolved_at(const std::vector<filtered_reference>& references, double time_ms, std::vector<double>& a,
                  std::vector<double>& c);

}  // namespace brinmar
