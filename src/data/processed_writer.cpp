// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/nearest_index.h"
#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace text_file {

// The refusal chl_a gives when corrected_records holds no copy for the line asked for.
std::string no_corrected_copy_text(int line) {
    return "Line " + std::to_string(line) +
           " has no corrected copy to estimate chlorophyll from.  Save the corrected data first.";
}

}  // namespace text_file

namespace {

// Wavelengths and calibration temperatures in the header use header_digits significant digits.
std::string header_number(double value) { return general_text(value, text_file::header_digits); }

// The wording the user chose, naming the method that correct_one_line
// actually applies; nothing when no method is chosen, since none is applied.
const char* scattering_method_name(int scat_method) {
    // Codes 1 to 4 are the known methods; any other code gives nullptr, and the header then writes
    // an empty line in place of the scattering line.
    switch (scat_method) {
        case 1: return "baseline";
        case 2: return "proportional";
        case 3: return "percentage of b";
        case 4: return "Rottgers et al. 2013 proportional";
        default: return nullptr;
    }
}

}  // namespace

// An empty line list means every record, which also lets binning apply.
void HYP_Data::write_processed(const std::string& path, bool with_ctd, bool with_chl) {
    write_processed_lines(path, {}, with_ctd, with_chl);
}

void HYP_Data::save_processed(const std::string& path, bool with_ctd, bool with_chl) {
    // Copies left by an earlier save were corrected as the settings stood
    // then; the estimate must read the records as they are corrected now.
    corrected_records.clear();
    // Without chlorophyll, corrected_records is left empty, so a later chl_a call is refused.
    if (with_chl) {
        const std::size_t count = records.size();
        constexpr std::size_t report_every = 1000;
        for (std::size_t line = 0; line < count; ++line) {
            corrected_records.push_back(correct_one_line(static_cast<int>(line)));
            if (helper && (line % report_every == 0 || line + 1 == count))
                helper->progress_fraction("Correcting line " + std::to_string(line),
                                          static_cast<double>(line + 1) / static_cast<double>(count));
        }
    }
    // The corrected copies must exist before writing starts, since the Chl_a column reads them
    // through chl_a.
    write_processed(path, with_ctd, with_chl);
}

void HYP_Data::write_processed_lines(const std::string& path, const std::vector<int>& lines, bool with_ctd,
                                     bool with_chl) {
    // Its values already carry the corrections its own header named; a new
    // header could only claim them again or hide them.
    if (is_processed) throw failure(text_file::processed_again_text);
    // Without a merged CTD file there are no temp, saln or pres columns, whatever was asked.
    with_ctd = with_ctd && ctd_merged;
    // The chosen lines and the wavelengths are checked before the file is opened.
    const std::vector<int> checked = text_file::checked_lines(*this, lines);
    if (with_chl && (a_wl.empty() || c_wl.empty()))
        throw failure("The chlorophyll estimate needs a and c wavelengths; this data set has none.");

    std::ofstream out;
    text_file::open_for_saving(out, path);
    // Bins cover the whole data set only; a chosen set of lines is always written line by line.
    const bool binned = do_bin && lines.empty();
    write_processed_header(out, with_ctd, with_chl, binned);
    if (binned) {
        write_binned_lines(out, with_ctd, with_chl);
    } else {
        // The flags are worked out only when wanted, and a null pointer then tells write_lines to
        // write no flag column.
        const std::vector<std::uint8_t> flags = do_flags ? record_flags() : std::vector<std::uint8_t>{};
        write_lines(out, checked, true, false, with_ctd, false, with_chl, do_residual, do_flags ? &flags : nullptr);
    }
    text_file::finish_saving(out, path, *this);
}

// Opens path and writes only the header, with no Chl_a column and no binning; the data lines are
// left to the caller, for instance through append_processed on the same stream.
void HYP_Data::start_processed(std::ofstream& out, const std::string& path, bool with_ctd) {
    if (is_processed) throw failure(text_file::processed_again_text);
    with_ctd = with_ctd && ctd_merged;
    text_file::open_for_saving(out, path);
    write_processed_header(out, with_ctd, false, false);
}

void HYP_Data::append_processed(std::ostream& out, bool with_ctd) {
    if (is_processed) throw failure(text_file::processed_again_text);
    with_ctd = with_ctd && ctd_merged;
    // Every record is corrected afresh, so the copies follow the settings as they stand now.
    corrected_records.clear();
    for (std::size_t i = 0; i < records.size(); ++i) corrected_records.push_back(correct_one_line(static_cast<int>(i)));
    write_lines(out, {}, true, false, with_ctd, false, false, do_residual, nullptr);
}

void HYP_Data::write_processed_header(std::ostream& out, bool with_ctd, bool with_chl, bool binned) {
    if (helper) helper->progress("Writing headers...");
    // Written line by line: a refusal in the middle leaves the lines before it.
    const auto put = [&out](const std::string& line) { out << line << '\n'; };

    put("Output of hyp/flt data");
    put(text_file::release_line);
    put("This file was created from the following files:");
    put("HYP file: " + data_file);
    put(ctd_merged ? "CTD file: " + ctd_file.file_name : "No CTD file used.");
    put(water_loaded ? "Water file: " + water_file : "No Water file used.");
    // A line the readers pass over, so the start costs no reader its place.
    put(start ? start_line_text(*start) : "");
    put("");
    put("Factory Calibration temperature: " + header_number(factory_temp));
    // Each setting that is off still takes one empty line, so the header keeps the same number of
    // lines up to the wavelength count.
    put(do_water ? "Field Water Calibration temperature: " + header_number(water_temp) : "");
    switch (temp_source) {
        case 1: put("Using constant temperature " + fixed_text(const_temp, 1) + " degrees."); break;
        case 2: put("Using CTD file for temperature."); break;
        case 3: put("Using onboard sensors for temperature."); break;
        case 4: put("Using fitted temperature."); break;
        // An unknown source stops the header part way, after the lines already put.
        default: throw failure("Temperature source not recognized.");
    }
    switch (saln_source) {
        case 1: put("Using constant salinity " + fixed_text(const_saln, 1) + " psu."); break;
        case 2: put("Using CTD file for salinity."); break;
        case 3: put("Using onboard sensors for salinity."); break;
        case 4: put("Using fitted salinity."); break;
        default: throw failure("Salinity source not recognized.");
    }
    put(do_temp ? "Temperature correction applied." : "");
    put(do_saln ? "Salinity correction applied." : "");
    put(do_water ? "Water file subtraction applied." : "");
    // The residual fit brings its own scattering term in place of the chosen one.
    const char* const method = do_scat && !do_residual ? scattering_method_name(scat_method) : nullptr;
    put(method ? std::string("Scattering correction by ") + method + " subtraction applied at " +
                     fixed_text(scat_ref_wl_a, 1) + " nm"
               : "");
    put(method && scat_skip_negative ? "Scattering corrections resulting in negative values not applied." : "");
    // The count is of the a wavelengths, even where c has a different number.
    put(std::to_string(a_wl.size()) + "\t\t ; number of wavelengths");
    if (with_chl) {
        const auto a_at = [this](double nm) {
            return header_number(a_wl[static_cast<std::size_t>(nearest_index(nm, a_wl))]);
        };
        // The line names the channels really used, those nearest 676 and 650 nm in a and nearest
        // 650 nm in c, as chl_a reads them.
        put("Calculated ChlA by ( a(" + a_at(676.0) + ") - a(" + a_at(650.0) + ") ) / c(" +
            header_number(c_wl[static_cast<std::size_t>(nearest_index(650.0, c_wl))]) + ")");
    } else {
        put("");
    }
    for (const std::string& line : processing_lines()) put(line);
    if (do_residual && helper)
        if (const std::size_t failures = residual_failures())
            helper->warning(text_file::residual_failures_text(failures, records.size()));
    // Only the hyp model takes this extra empty line before the titles.
    if (kind == hyp_kind) put("");

    // Every data line starts with the time, whichever the model.
    std::vector<std::string> value_titles;
    for (const text_file::column& column : text_file::columns(*this, false))
        value_titles.push_back((column.is_a ? "a" : "c") + header_number((column.is_a ? a_wl : c_wl)[column.channel]));
    if (with_ctd) value_titles.insert(value_titles.end(), {"temp", "saln", "pres"});
    if (with_chl) value_titles.push_back("Chl_a");
    if (do_residual) value_titles.push_back("dT");
    // Bins carry no flag column, since a bin is not one record.
    if (do_flags && !binned) value_titles.push_back("flag");
    std::string titles = "Time(ms)\t";
    for (const std::string& title : value_titles) titles += title + '\t';
    // A binned file repeats every title with sd_ for the spread and ends with n, the count of
    // records in the bin.
    if (binned) {
        for (const std::string& title : value_titles) titles += "sd_" + title + '\t';
        titles += "n\t";
    }
    put(titles);
}

// Reads only the copies left in corrected_records by save_processed or append_processed, so one of
// them must run first.
double HYP_Data::chl_a(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= corrected_records.size())
        throw failure(text_file::no_corrected_copy_text(line));
    if (a_wl.empty() || c_wl.empty())
        throw failure("The chlorophyll estimate needs a and c wavelengths; this data set has none.");
    const hyp_data& values = corrected_records[static_cast<std::size_t>(line)];
    const auto a_at = [&](double nm) -> double {
        const auto k = static_cast<std::size_t>(nearest_index(nm, a_wl));
        if (k >= values.a.size())
            throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
        return values.a[k];
    };
    const auto c_650 = static_cast<std::size_t>(nearest_index(650.0, c_wl));
    if (c_650 >= values.c.size())
        throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
    const double a_650 = a_at(650.0);
    // Absorption still rising into the near infrared means scattering the
    // correction did not remove; the estimate would be meaningless.
    if (a_at(715.0) - a_650 > 0.001) return 0.0;
    // For a(676) = 0.05, a(650) = 0.02 and c(650) = 1.5 this gives 0.02; if a(715) exceeds a(650)
    // by more than 0.001 it gives 0 instead.
    return (a_at(676.0) - a_650) / values.c[c_650];
}

}  // namespace brinmar
