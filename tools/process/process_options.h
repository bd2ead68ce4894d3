#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/record_counts.h"

namespace CLI {
class App;
}

namespace brinmar {

// What `brinmar-process process` was asked to do: the controls of the
// post-processing tab, as options.
// What a NetCDF output takes besides the records.
struct netcdf_choices {
    std::string start_time;  // --start-time; empty: from the data file
    std::string time_zone;   // --timezone: the zone of an older Brinmar's file name
    std::string metadata_file;  // --metadata: ACDD attributes, read_netcdf_metadata
    bool float32 = false;       // --float32: a and c as 32-bit floats
    std::string command_line;   // the command, for the file's history
};

struct process_options {
    std::vector<std::string> inputs;
    std::string output;  // a file for one input, a folder for several; empty: beside each input
    std::string ctd_file;
    std::vector<int> ctd_columns{1, 2, 3, 5};  // time, pressure, temperature, salinity (1-based fields)
    std::string ctd_time_unit = "ms";          // of the CTD time column: ms or s
    std::string water_file;
    bool temperature_correction = false;
    bool salinity_correction = false;
    double temperature = 21.0;  // degrees C, the constant source
    std::string temperature_source = "constant";
    double salinity = 17.0;  // psu, the constant source
    std::string salinity_source = "constant";
    std::string scattering;  // empty, baseline, proportional, percentage or rottgers
    bool skip_negative = false;  // no scattering correction that would make a value negative
    double acceptance = rottgers_settings{}.acceptance;  // e_c of rottgers
    double reference_wavelength = 715.0;  // nm
    std::string format = "text";  // text or netcdf
    netcdf_choices netcdf;
    bool residual = false;  // residual temperature and scattering fit
    double residual_reference = residual_settings{}.reference_nm;
    std::string ctd_lag;  // empty: none; "auto" or milliseconds
    std::string ctd_lag_source = "onboard";  // onboard, or a/c and a wavelength: a715, c532
    double ctd_lag_max = lag_settings{}.max_lag_ms;
    bool ctd_lag_max_given = false;         // refused when not shorter than the records' span
    std::string ctd_lag_relation = "rises";  // rises or falls: the series against the CTD temperature
    std::string bin;  // empty: none; a count of records (6) or seconds (60s)
    std::string bin_statistic = "mean";
    bool flags = false;          // the column "flag"
    bool flags_exclude = false;  // records flagged fail or missing left out of the bins
};

// Why an input that gave no record wrote nothing.
inline constexpr const char* no_records_text = "The file holds no record that could be read; nothing was written.";

// How `brinmar-process` reports an automatic lag: the lag, its correlation
// (of the series as they are), the sense it was sought in, the points it
// paired and the span searched.
std::string lag_report(const lag_estimate& estimate);

void add_process_options(CLI::App& command, process_options& options);
// --format and the NetCDF options, shared by `decode` and `process`.
void add_output_format_options(CLI::App& command, std::string& format, netcdf_choices& netcdf);

// Loads `input` into `data` and applies the options, as "Load ac data" and
// the tab's controls would: CTD loaded and merged, water blank loaded,
// sources, switches and the scattering reference set. Returns the lag
// estimate when the CTD lag was asked to be found automatically.
std::optional<lag_estimate> apply_process_options(const process_options& options, const std::string& input, HYP_Data& data);

// The same for a data set already loaded.
std::optional<lag_estimate> apply_to_loaded(const process_options& options, HYP_Data& data);

// Whether `process` with these options can write each record as it is read:
// text output without bins, flags, an automatic CTD lag or the residual fit,
// which need every record at once.
bool can_stream(const process_options& options);
// apply_process_options then write_corrected, a few thousand records at a
// time, so that memory does not grow with the file; writes the same bytes.
// Returns how many records were written. A refused input leaves part of a
// file at `path`: the caller writes a temporary file.
std::size_t process_streamed(const process_options& options, const std::string& input, HYP_Data& data,
                             const std::string& path);

// What the tab's Save does: the processed file of every record corrected,
// with CTD columns when a CTD file is merged.
void write_corrected(HYP_Data& data, const std::string& path);

// The NetCDF file of the data set: corrected as write_corrected writes it,
// or (decode) the records as calibrated. The start of its time coordinate is
// found by find_start, from the start time given, the data file's start
// line, or the name of the raw capture (decode) or data file. Throws
// brinmar::failure (start_unknown_process_text) before writing when none
// tells it. With raw_counts, the file keeps them too (decode). The file's
// creation time is SOURCE_DATE_EPOCH when that is set to a number of
// seconds (a reproducible file), else now.
void write_netcdf_file(const HYP_Data& data, const std::string& path, bool corrected, const netcdf_choices& netcdf,
                       const std::string& device_file = {}, const std::string& raw_capture = {},
                       const record_counts* raw_counts = nullptr);

// `water` and `devfile`: calibrations from the clean-water records of one file.
struct calibration_options {
    std::string input;
    std::string lines;  // as the Selected Data window labels records: "N", "F-E", joined by commas
    std::optional<double> water_temperature;
    std::string output;
};
void add_calibration_options(CLI::App& command, calibration_options& options, bool water);
// Loads the input with every correction off, as the window holds it.
void load_calibration_input(const calibration_options& options, HYP_Data& data);
// The water calibration (water) or device file of the --lines records at `path`.
void write_calibration(const calibration_options& options, bool water, HYP_Data& data, const std::string& path);

// `particulate`: particulate and dissolved parts by filtered switching.
struct particulate_options {
    std::vector<std::string> inputs;
    std::string output;    // a file for one input, a folder for several; empty: <input's stem>_particulate.dat
    std::string schedule;  // valve schedule: lines "start end" in the records' milliseconds
    double channel_nm = switching_detection{}.channel_nm;
    double min_step = switching_detection{}.min_step;  // 1/m
    double min_duration_s = switching_detection{}.min_duration_ms / 1000.0;
    double max_edge_s = switching_detection{}.max_edge_ms / 1000.0;
    double trim = switching_settings{}.trim;
    double flush_s = switching_settings{}.flush_ms / 1000.0;
    std::string span = "marked";  // or "inside"
};
void add_particulate_options(CLI::App& command, particulate_options& options);
// Loads `input`, finds its filtered periods and writes its particulate file
// at `path`; returns what the file came to hold.
particulate_counts write_particulate(const particulate_options& options, const std::string& input, HYP_Data& data,
                              const std::string& path);

// The records a --lines text names, exactly as the Selected Data window's
// labels name them: "N" (or "Line N") is record N, counted from 0; "F-E" (or
// "Lines F - E") the records F to E - 1, as a Grab between records F and E
// averages them. Several, joined by commas, give every record once, in
// order, as highlighting several rows does. Throws brinmar::failure for a
// malformed text, an empty range, or a record outside 0..count-1.
std::vector<int> parse_line_range(const std::string& text, std::size_t count);

}  // namespace brinmar
