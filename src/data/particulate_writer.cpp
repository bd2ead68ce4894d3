// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/filtered_switching.h"
#include "data/nearest_index.h"
#include "data/text_file.h"
#include "data/wavelength_interpolation.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

// Takes the filtered periods from steps in c at one channel, the index nearest_index gives for
// detection.channel_nm; with no c wavelengths there is no channel to watch, so no periods.
std::vector<filtered_period> HYP_Data::filtered_periods(const switching_detection& detection) const {
    if (c_wl.empty()) return {};
    const auto k = static_cast<std::size_t>(nearest_index(detection.channel_nm, c_wl));
    std::vector<double> times, c;
    for (const record_view r : records) {
        times.push_back(r.time);
        // A record too short to reach that channel counts as 0.0 instead of being read past its
        // end.
        c.push_back(k < r.c.size() ? r.c[k] : 0.0);
    }
    return periods_from_steps(times, c, detection);
}

// With switching_by_schedule set, the periods come from the valve schedule and the record times
// alone, and switching_from_steps is ignored; otherwise they come from the steps in c.
std::vector<filtered_period> HYP_Data::switching_periods() const {
    if (!switching_by_schedule) return filtered_periods(switching_from_steps);
    std::vector<double> times;
    times.reserve(records.size());
    for (const record_view r : records) times.push_back(r.time);
    return periods_from_schedule(times, valve_schedule);
}

namespace {

// Hands filtered_references the stored a or c value of one record and channel through an untyped
// context, which must point to a HYP_Data; record and channel are not checked here, so the caller
// must check every record's length first, as write_particulate does.
double stored_value(const void* context, std::size_t record, std::size_t channel, bool is_a) {
    const record_view r = static_cast<const HYP_Data*>(context)->records[record];
    return is_a ? r.a[channel] : r.c[channel];
}

std::string seconds_text(double ms) { return general_text(ms / 1000.0, 6) + " s"; }

}  // namespace

// The filtered and unfiltered water pass the same tubes at nearly the same
// temperature, so the stored values serve: the water blank, the meter's
// drift and the temperature effect cancel in the difference.
particulate_counts HYP_Data::write_particulate(const std::string& path) {
    // Each output column pairs a at one a channel with c taken at that same wavelength, so the two
    // counts must agree.
    const std::size_t n = a_wl.size();
    if (c_wl.size() != n) throw failure("The data set has differing numbers of a and c wavelengths.");
    // These checks come before anything is written, so that every index below k < n stays within a
    // record; the line number counts from 0.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].a.size() < n || records[i].c.size() < n)
            throw failure("Line " + std::to_string(i) + " has fewer values than there are wavelengths.");
    const std::vector<filtered_period> periods = switching_periods();
    std::vector<double> times;
    for (const record_view r : records) times.push_back(r.time);
    // One reference per period that yields one, read from the stored values within it under the
    // switching settings; dissolved_at later takes ag and cg from these for any record time.
    const std::vector<filtered_reference> references =
        filtered_references(times, n, this, stored_value, periods, switching);
    if (references.empty()) throw failure("No filtered period was found to take the dissolved part from.");
    // One role per record: filtered, flushing, outside, or total water between periods.
    const std::vector<particulate_role> roles = particulate_roles(times, periods, references, switching);
    particulate_counts counts;
    counts.periods = periods.size();
    for (const particulate_role role : roles) {
        if (role == particulate_role::flushing) ++counts.flushing;
        if (role == particulate_role::outside) ++counts.outside;
    }
    // With the marked span, records outside the periods are written with span_flag 3; with any
    // other span they are dropped.
    const bool mark_outside = switching.span == particulate_span::marked;

    std::ofstream out;
    text_file::open_for_saving(out, path);
    out << "Particulate and dissolved parts of hyp/flt data by filtered switching (Slade et al. 2010)\n";
    out << text_file::release_line << '\n';
    out << "HYP file: " << data_file << '\n';
    out << "Filtered periods (records from 0):";
    for (const filtered_period& p : periods) out << ' ' << p.first << '-' << p.last;
    out << '\n';
    // trim is cut from each end of a period, so a trim of 0.1 leaves 80 % in the middle.
    out << "Stable middle: " << general_text(100.0 * (1.0 - 2.0 * switching.trim), 6) << " % of each period\n";
    if (switching_by_schedule) {
        out << "Filtered periods from a valve schedule\n";
    } else {
        const switching_detection& d = switching_from_steps;
        // The channel's own wavelength: the one asked for is rarely a channel.
        out << "Filtered periods found from the step in c at "
            << general_text(c_wl[static_cast<std::size_t>(nearest_index(d.channel_nm, c_wl))], 6)
            << " nm (the c channel nearest " << general_text(d.channel_nm, 6) << " nm): at least "
            << general_text(d.min_step, 6) << " 1/m deep, at least " << seconds_text(d.min_duration_ms)
            << " long, " << general_text(100.0 * d.sharp_share, 6) << " % of the step within "
            << seconds_text(d.max_edge_ms) << " at both ends\n";
    }
    out << "Flushing: total water within " << seconds_text(switching.flush_ms)
        << " of a filtered period left out (" << counts.flushing << " records)\n";
    out << "Outside the filtered periods (before the first, after the last; dissolved part held at the nearest "
           "period's): "
        << (mark_outside ? "span_flag 3, between periods 1" : "left out") << " (" << counts.outside
        << " records)\n";
    out << "c interpolated linearly to the a wavelengths\n";
    // Four blocks of n columns, ap, cp, ag and cg, each titled by an a wavelength, because every
    // value is given at a's wavelengths.
    std::string text = "Time(ms)\t";
    for (const char* part : {"ap", "cp", "ag", "cg"})
        for (std::size_t k = 0; k < n; ++k) text += part + general_text(a_wl[k], text_file::header_digits) + '\t';
    if (mark_outside) text += "span_flag\t";
    out << text << '\n';
    // value_at_wavelength_of reads the c wavelengths from this plain vector.
    const std::vector<double> c_wavelengths(c_wl.begin(), c_wl.end());
    std::vector<double> ag, cg;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const particulate_role role = roles[i];
        // Filtered and flushing records carry no particulate part and are never written; outside
        // records only when marked.
        if (role == particulate_role::filtered || role == particulate_role::flushing) continue;
        if (role == particulate_role::outside && !mark_outside) continue;
        // ag and cg are refilled for this record's time and hold one value per a and per c
        // channel.
        dissolved_at(references, records[i].time, ag, cg);
        const record_view r = records[i];
        // The c channels lie apart from a's: c and its dissolved part are
        // taken at a's wavelengths, as Slade et al. pair them.
        const auto cg_at = [&](double nm) {
            return value_at_wavelength_of(c_wavelengths, nm, [&cg](std::size_t k) { return cg[k]; });
        };
        // cp is formed at each c channel first and only then carried to an a wavelength.
        const auto cp_at = [&](double nm) {
            return value_at_wavelength_of(c_wavelengths, nm, [&](std::size_t k) { return r.c[k] - cg[k]; });
        };
        text.clear();
        const auto put = [&text](double value) {
            append_general(text, value, text_file::data_digits);
            text += '\t';
        };
        put(r.time);
        // ap needs no interpolation: a and ag share the a channels.
        for (std::size_t k = 0; k < n; ++k) put(r.a[k] - ag[k]);
        for (std::size_t k = 0; k < n; ++k) put(cp_at(a_wl[k]));
        for (std::size_t k = 0; k < n; ++k) put(ag[k]);
        for (std::size_t k = 0; k < n; ++k) put(cg_at(a_wl[k]));
        if (mark_outside) text += role == particulate_role::outside ? "3\t" : "1\t";
        text += '\n';
        out << text;
        // counts.written is the number of data lines, so with the outside records dropped it
        // equals records less filtered, flushing and outside.
        ++counts.written;
    }
    // The counts are returned only after the file is finished.
    text_file::finish_saving(out, path, *this);
    return counts;
}

}  // namespace brinmar
