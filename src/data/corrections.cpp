// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/wavelength_interpolation.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

const CTD_Data::ctd_struct& row_of(const CTD_Data& table, std::size_t line, const char* what) {
    if (line >= table.rows.size()) {
        char text[128];
        std::snprintf(text, sizeof text, "No %s values for line %zu.", what, line);
        throw failure(text);
    }
    return table.rows[line];
}

}  // namespace

// Picks the explanation for a refused onboard source. A flt_kind data set gets its own text first.
// A gap count taken from the meter gets the decoding message, and any other gap count gets the
// "nan" message. With no gaps, the generic missing text is returned.
std::string HYP_Data::onboard_refusal_text() const {
    if (kind == flt_kind) return onboard_no_external_sensor_text;
    if (onboard_temperature_gaps > 0 && onboard_from_meter) {
        // Chooses singular or plural. One gap reads "1 record holds ... for it" and three read "3
        // records hold ... for them".
        const bool one = onboard_temperature_gaps == 1;
        return std::to_string(onboard_temperature_gaps) + (one ? " record holds" : " records hold") +
               " no external temperature: the meter's reading could not be decoded, so the onboard source has none "
               "to take for " + (one ? "it" : "them") + ".  Choose a constant or the CTD file.";
    }
    if (onboard_temperature_gaps > 0) {
        const bool one = onboard_temperature_gaps == 1;
        return std::to_string(onboard_temperature_gaps) + (one ? " record holds" : " records hold") +
               " no external temperature from the meter (its file gives \"nan\" or nothing there), so the onboard "
               "source has none to take for " + (one ? "it" : "them") + ".  Choose a constant or the CTD file.";
    }
    return onboard_temperature_missing_text;
}

// Copies each record check's external temperature into onboard_per_line. It works incrementally:
// with 5 rows already taken from the meter and 8 checks, only the last 3 are appended and counted.
void HYP_Data::take_meter_onboard_temperatures() {
    if (kind == flt_kind) return;
    auto& rows = onboard_per_line.rows;
    // The rows and the gap count restart when the rows came from another source, or when there are
    // more rows than checks, because then the earlier rows no longer line up with the records.
    if (!onboard_from_meter || rows.size() > record_checks.size()) {
        rows.clear();
        onboard_temperature_gaps = 0;
    }
    onboard_from_meter = true;
    for (std::size_t i = rows.size(); i < record_checks.size(); ++i) {
        const double temperature = record_checks[i].external_temp;
        if (!std::isfinite(temperature)) ++onboard_temperature_gaps;
        // Only the temperature member is filled; time, pressure and salinity stay 0, in
        // ctd_struct's declaration order.
        rows.push_back({0.0, 0.0, 0.0, temperature});
    }
    // One non-finite reading makes the whole onboard source unusable. An empty table does too;
    // sample_for_line then throws onboard_refusal_text.
    onboard_temperatures = !rows.empty() && onboard_temperature_gaps == 0;
}

// Source codes: temperature 1 is the constant, 2 the merged CTD row, 3 the onboard row and 4 the
// fitted row. Salinity 1 is the constant and 2 the CTD row. Any other code throws, and CTD values
// are refused until the merge is done.
HYP_Data::sample HYP_Data::sample_for_line(std::size_t line) const {
    sample s{};
    switch (temp_source) {
        case 1: s.temp = const_temp; break;
        case 2:
            if (!ctd_merged) throw failure("CTD data not merged");
            // row_of throws when the merged table has fewer rows than `line`.
            s.temp = row_of(ctd_per_line, line, "CTD").temp;
            break;
        case 3:
            if (!onboard_temperatures) throw failure(onboard_refusal_text());
            s.temp = row_of(onboard_per_line, line, "onboard sensor").temp;
            break;
        case 4: s.temp = row_of(fitted_per_line, line, "fitted").temp; break;
        default: throw failure("Temperature source not recognized");
    }
    switch (saln_source) {
        case 1: s.saln = const_saln; break;
        case 2:
            if (!ctd_merged) throw failure("CTD data not merged");
            s.saln = row_of(ctd_per_line, line, "CTD").saln;
            break;
        default: throw failure("Salinity source not recognized");
    }
    return s;
}

// As sample_for_line, but the plots show the CTD rows before a merge too:
// until then they hold the onboard values.
HYP_Data::sample HYP_Data::sample_for_series(std::size_t line) const {
    sample s{};
    switch (temp_source) {
        case 1: s.temp = const_temp; break;
        case 2: s.temp = row_of(ctd_per_line, line, "CTD").temp; break;
        case 3:
            if (!onboard_temperatures) throw failure(onboard_refusal_text());
            s.temp = row_of(onboard_per_line, line, "onboard sensor").temp;
            break;
        case 4: s.temp = row_of(fitted_per_line, line, "fitted").temp; break;
        default: throw failure("Temperature source unrecognized.");
    }
    switch (saln_source) {
        case 1: s.saln = const_saln; break;
        case 2: s.saln = row_of(ctd_per_line, line, "CTD").saln; break;
        default: throw failure("Salinity source unrecognized.");
    }
    return s;
}

// What is taken from one channel of one record before scattering. Both
// corrected_series and correct_one_line add the terms in this order and take
// the scattering term from the result, so the plots and the files agree to
// the last bit (and baseline subtraction leaves exactly 0 at the reference).
double HYP_Data::correction(std::size_t channel, bool is_a, const sample& s) const {
    // Sums the enabled terms for one channel; the caller subtracts the result.
    double k = 0.0;
    // With every correction off, no table is read, so the TS tables may then be empty.
    if (!(do_temp || do_saln || do_water)) return k;
    const mts::tsc_data& row = is_a ? tsc_a[channel] : tsc_c[channel];
    const double temp_coef = is_a ? row.temp_coef_a : row.temp_coef_c;
    // For example, a coefficient of 0.001 with a sample at 20 °C and a factory temperature of 15
    // °C adds 0.005.
    if (do_temp) k += temp_coef * (s.temp - factory_temp);
    if (do_saln) k += (is_a ? row.saln_coef_a : row.saln_coef_c) * s.saln;
    // The blank was measured at water_temp; brought to the factory
    // calibration temperature before it is taken away.
    if (do_water) k += (is_a ? water_a[channel] : water_c[channel]) - temp_coef * (water_temp - factory_temp);
    return k;
}

// Settings that would make the corrections read past their tables.
void HYP_Data::check_can_correct(std::size_t line) const {
    // The count of a wavelengths bounds every channel index used for both a and c.
    const std::size_t n = a_wl.size();
    if (c_wl.size() != n) throw failure("The data set has differing numbers of a and c wavelengths.");
    // A line outside the records is not checked here; the callers bound it themselves.
    if (line < records.size() && (records[line].a.size() < n || records[line].c.size() < n))
        throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
    // The TS tables are required only when a correction that reads them is on.
    if ((do_temp || do_saln || do_water) && (tsc_a.size() < n || tsc_c.size() < n))
        throw failure("No TS.cor file loaded");
    if (do_water && (water_a.size() < n || water_c.size() < n)) throw failure("No water calibration is loaded.");
    // The scattering references are channel indices and must fall inside the wavelengths. With no
    // wavelengths there is no channel to correct, so nothing is checked.
    if (do_scat && n > 0 &&
        (scat_ref_a < 0 || scat_ref_c < 0 || static_cast<std::size_t>(scat_ref_a) >= n ||
         static_cast<std::size_t>(scat_ref_c) >= n))
        throw failure("set_scat_ref called before wavelengths are defined.");
}

HYP_Data::hyp_data HYP_Data::correct_one_line(int line) const {
    // Refused without a TS.cor table whatever correction flags are set.
    if (tsc_table.empty()) throw failure("No TS.cor file loaded");
    if (records.empty()) throw failure("Calling correct_one_line before loading data!");
    if (line < 0 || static_cast<std::size_t>(line) >= records.size())
        throw failure("Line " + std::to_string(line) + " is not in the data.");
    const auto l = static_cast<std::size_t>(line);
    const record_view record = records[l];
    // Processed data is returned as stored, before the sources or the settings are consulted.
    if (is_processed) return record;

    // Taken before the checks, so a missing merge or an unknown source code is reported ahead of
    // table problems.
    const sample s = sample_for_line(l);
    check_can_correct(l);
    const std::size_t n = a_wl.size();
    // References are computed only when scattering is on and there is a channel; otherwise `apply`
    // is false and no term is taken.
    const references refs = do_scat && n > 0 ? scattering_references(record, s) : references{0, 0, 0, false};

    hyp_data out;
    out.time = record.time;
    out.a.resize(n);
    out.c.resize(c_wl.size());
    // The residual path corrects both whole spectra and lets correct_residual adjust them
    // together; the scattering references play no part there.
    if (do_residual) {
        for (std::size_t i = 0; i < n; ++i) {
            out.a[i] = record.a[i] - correction(i, true, s);
            out.c[i] = record.c[i] - correction(i, false, s);
        }
        correct_residual(make_residual_context(), out.a, out.c);
        return out;
    }
    // All of c is corrected before any of a, because method 4 reads c across its whole spectrum.
    for (std::size_t i = 0; i < c_wl.size(); ++i) out.c[i] = record.c[i] - correction(i, false, s);
    // Röttgers' method pairs a with c at a's own wavelength, as its authors do.
    const bool c_at_a = do_scat && scat_method == 4;
    const std::vector<double> c_wavelengths = c_at_a ? std::vector<double>(c_wl.begin(), c_wl.end()) : std::vector<double>{};
    // The bound is the c count, which check_can_correct has made equal to the a count.
    for (std::size_t i = 0; i < c_wl.size(); ++i) {
        const double a_so_far = record.a[i] - correction(i, true, s);
        // For method 4, the corrected c is interpolated at this a channel's wavelength; otherwise
        // the same channel index is paired.
        const double c_so_far = c_at_a ? value_at_wavelength(c_wavelengths, out.c, a_wl[i]) : out.c[i];
        // The scattering term is taken from the already corrected a and c, the same values
        // corrected_series passes.
        out.a[i] = do_scat && refs.apply ? a_so_far - scattering_term(refs, a_so_far, c_so_far) : a_so_far;
    }
    return out;
}

// Builds one channel's corrected values for every record from `first_line` on. A `first_line` past
// the end gives an empty series.
std::deque<double> HYP_Data::corrected_series(int channel, bool is_a, std::size_t first_line) const {
    const std::size_t n = a_wl.size();
    if (channel < 0 || static_cast<std::size_t>(channel) >= n)
        throw failure("Channel " + std::to_string(channel) + " is not in the data.");
    const auto ch = static_cast<std::size_t>(channel);
    std::deque<double> series;
    // Each record too short for the wavelengths makes check_can_correct throw for that line,
    // before the processed branch indexes it.
    for (std::size_t i = first_line; i < records.size(); ++i)
        if (records[i].a.size() < n || records[i].c.size() < n) check_can_correct(i);
    if (is_processed) {
        for (std::size_t i = first_line; i < records.size(); ++i)
            series.push_back(is_a ? records[i].a[ch] : records[i].c[ch]);
        return series;
    }
    // The full settings check runs once, at the first line; the later lines were only
    // length-checked above.
    if (first_line < records.size()) check_can_correct(first_line);

    if (do_residual) {
        const residual_context context = make_residual_context();
        std::vector<double> a(n), c(n);
        // The residual correction needs whole spectra, so every channel is corrected per line
        // although one is kept.
        for (std::size_t line = first_line; line < records.size(); ++line) {
            const sample s = sample_for_series(line);
            for (std::size_t i = 0; i < n; ++i) {
                a[i] = records[line].a[i] - correction(i, true, s);
                c[i] = records[line].c[i] - correction(i, false, s);
            }
            correct_residual(context, a, c);
            series.push_back(is_a ? a[ch] : c[ch]);
        }
        return series;
    }

    // Only a series get a scattering term; c series stop after the per-channel correction.
    const bool scattering = is_a && do_scat;
    const bool c_at_a = scattering && scat_method == 4;  // as correct_one_line pairs them
    const std::vector<double> c_wavelengths = c_at_a ? std::vector<double>(c_wl.begin(), c_wl.end()) : std::vector<double>{};
    for (std::size_t i = first_line; i < records.size(); ++i) {
        const record_view record = records[i];
        const sample s = sample_for_series(i);
        double value = (is_a ? record.a[ch] : record.c[ch]) - correction(ch, is_a, s);
        if (scattering) {
            const references refs = scattering_references(record, s);
            // For method 4, c is corrected only at the indices the interpolation asks for, giving
            // the same values as correct_one_line's out.c without correcting the whole spectrum.
            const double c_so_far =
                c_at_a ? value_at_wavelength_of(c_wavelengths, a_wl[ch],
                                                [&](std::size_t j) { return record.c[j] - correction(j, false, s); })
                       : record.c[ch] - correction(ch, false, s);
            if (refs.apply) value -= scattering_term(refs, value, c_so_far);
        }
        series.push_back(value);
    }
    return series;
}

// Gathers the flags, source codes, constants, method parameters and table sizes into one value.
// The braces fill series_settings by position, so their order must follow its declaration; the
// water and TS sizes are the smaller of each a/c pair.
HYP_Data::series_settings HYP_Data::series_inputs() const {
    return {do_temp,
            do_saln,
            do_water,
            do_scat,
            do_residual,
            is_processed,
            ctd_merged,
            scat_skip_negative,
            temp_source,
            saln_source,
            scat_method,
            scat_ref_a,
            scat_ref_c,
            const_temp,
            const_saln,
            factory_temp,
            water_temp,
            {rottgers.acceptance, rottgers.coefficient, rottgers.exponent},
            {residual.fit_from_nm, residual.fit_to_nm, residual.reference_nm, residual.search_low,
             residual.search_high, residual.tolerance, residual.limit},
            a_wl.size(),
            std::min(water_a.size(), water_c.size()),
            std::min(tsc_a.size(), tsc_c.size())};
}

}  // namespace brinmar
