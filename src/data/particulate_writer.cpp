// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/filtered_switching.h"
#include "data/nearest_index.h"
#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

double stored_value(const void* context, std::size_t record, std::size_t channel, bool is_a) {
    const record_view r = static_cast<const HYP_Data*>(context)->records[record];
    return is_a ? r.a[channel] : r.c[channel];
}

}  // namespace

std::vector<filtered_period> HYP_Data::filtered_periods(double wavelength_nm, double min_step,
                                                        double min_duration_ms) const {
    if (c_wl.empty()) return {};
    const auto k = static_cast<std::size_t>(nearest_index(wavelength_nm, c_wl));
    std::vector<double> times, c;
    for (const record_view r : records) {
        times.push_back(r.time);
        c.push_back(k < r.c.size() ? r.c[k] : 0.0);
    }
    return periods_from_steps(times, c, min_step, min_duration_ms);
}

std::vector<filtered_period> HYP_Data::switching_periods() const {
    if (!switching_by_schedule)
        return filtered_periods(switching_from_steps.channel_nm, switching_from_steps.min_step,
                                switching_from_steps.min_duration_ms);
    std::vector<double> times;
    times.reserve(records.size());
    for (const record_view r : records) times.push_back(r.time);
    return periods_from_schedule(times, valve_schedule);
}

// The filtered and unfiltered water pass the same tubes at nearly the same
// temperature, so the stored values serve: the water blank, the meter's
// drift and the temperature effect cancel in the difference.
void HYP_Data::write_particulate(const std::string& path, const std::vector<filtered_period>& periods,
                                 const switching_settings& settings) {
    const std::size_t n = a_wl.size();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].a.size() < n || records[i].c.size() < n)
            throw failure("Line " + std::to_string(i) + " has fewer values than there are wavelengths.");
    std::vector<double> times;
    for (const record_view r : records) times.push_back(r.time);
    const std::vector<filtered_reference> references =
        filtered_references(times, n, this, stored_value, periods, settings);
    if (references.empty()) throw failure("No filtered period was found to take the dissolved part from.");
    std::vector<bool> filtered(records.size(), false);
    for (const filtered_period& p : periods)
        for (std::size_t i = p.first; i <= p.last && i < records.size(); ++i) filtered[i] = true;

    std::ofstream out;
    text_file::open_for_saving(out, path);
    out << "Particulate and dissolved parts of hyp/flt data by filtered switching (Slade et al. 2010)\n";
    out << text_file::release_line << '\n';
    out << "HYP file: " << data_file << '\n';
    out << "Filtered periods (records from 0):";
    for (const filtered_period& p : periods) out << ' ' << p.first << '-' << p.last;
    out << '\n';
    out << "Stable middle: " << general_text(100.0 * (1.0 - 2.0 * settings.trim), 6) << " % of each period\n";
    std::string text = "Time(ms)\t";
    for (const char* part : {"ap", "cp", "ag", "cg"})
        for (std::size_t k = 0; k < n; ++k)
            text += part + general_text((part[0] == 'a' ? a_wl : c_wl)[k], text_file::header_digits) + '\t';
    out << text << '\n';
    std::vector<double> ag, cg;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (filtered[i]) continue;
        dissolved_at(references, records[i].time, ag, cg);
        text.clear();
        const auto put = [&text](double value) {
            append_general(text, value, text_file::data_digits);
            text += '\t';
        };
        put(records[i].time);
        for (std::size_t k = 0; k < n; ++k) put(records[i].a[k] - ag[k]);
        for (std::size_t k = 0; k < n; ++k) put(records[i].c[k] - cg[k]);
        for (std::size_t k = 0; k < n; ++k) put(ag[k]);
        for (std::size_t k = 0; k < n; ++k) put(cg[k]);
        text += '\n';
        out << text;
    }
    text_file::finish_saving(out, path, *this);
}

}  // namespace brinmar
