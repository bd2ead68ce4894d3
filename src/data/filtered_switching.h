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

// How periods_from_steps finds the filtered periods: the c channel nearest
// channel_nm, the step and the shortest period. Slade et al. filtered for
// about 10 minutes an hour; a period of 2 minutes or more with c at least
// 0.05 1/m below the unfiltered water's counts.
//
// A valve switches c from one level to the other within the time the tubes
// take to flush (about 30 s at an underway system's flow), while the
// particles of the sea change over minutes: a period must begin and end with
// a sharp step, at least sharp_share of the period's depth (the water's c
// beside the step less the period's median c) falling within max_edge_ms of
// the step, so that a gradual fall of c (60 % of cp over 400 s, say) is not
// taken for filtering. 60 s leaves a slow valve room; three quarters lets the
// water beside a switch vary, while a change spread over 400 s moves well
// under half its depth within a minute either side.
struct switching_detection {
    double channel_nm = 660.0;
    double min_step = 0.05;  // 1/m
    double min_duration_ms = 120000.0;
    double max_edge_ms = 60000.0;
    double sharp_share = 0.75;
};

// Filtered periods found in the data: runs of records whose c (one channel,
// 1/m) lies below the level halfway between the series' 5th and 95th
// percentiles, lasting at least min_duration_ms, where that level is at least
// min_step below the 95th percentile (else nothing was filtered), and whose
// step down at the start and up at the end is sharp: the median c within
// max_edge_ms outside the run (kept to the records since the run before)
// less the median within max_edge_ms inside it (kept to the run) is at
// least min_step and at least sharp_share of the depth. A run that begins or
// ends the series, or beside which no c is finite, is judged by its other
// step alone. channel_nm is the caller's to choose.
std::vector<filtered_period> periods_from_steps(std::span<const double> times_ms, std::span<const double> c,
                                                const switching_detection& detection);

// Total water right after a switch still holds water of the other kind in
// the tubes; flush_ms of it either side of each filtered period is left out
// of the particulate file. Either side, since a period found from the step
// in c begins halfway down the step, and a valve schedule's clock may run
// seconds apart from the meter's. 30 s: the tubes and a short intake line
// are flushed several times over at an underway system's usual flow.
//
// Records before the first and after the last filtered period have no
// dissolved part on their far side, only the nearest period's held constant
// while the dissolved part may drift: marked (the default, so that the file
// keeps every total-water record and says which ones are less sure) or left
// out (inside).
enum class particulate_span { marked, inside };

struct switching_settings {
    double trim = 0.25;  // share of each period left out at either end while the water settles
    double flush_ms = 30000.0;
    particulate_span span = particulate_span::marked;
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

// What the particulate file makes of each record, the first that applies:
// inside a filtered period (left out: it is the dissolved part); within
// flush_ms of a period's first or last record (left out); before the first
// or after the last reference's time (outside: the nearest dissolved part
// held, marked or left out); else between two references (interpolated).
// `references` in time order, as filtered_references gives them.
enum class particulate_role : unsigned char { filtered, flushing, outside, between };
std::vector<particulate_role> particulate_roles(std::span<const double> times_ms,
                                                const std::vector<filtered_period>& periods,
                                                const std::vector<filtered_reference>& references,
                                                const switching_settings& settings);

// What a particulate file came to hold: the filtered periods, the records
// written, and of the total water those outside the periods' span (written
// marked, or left out) and those left out while the tubes flushed.
struct particulate_counts {
    std::size_t periods = 0, written = 0, outside = 0, flushing = 0;
};

}  // namespace brinmar
