/*
 * Registers the options of the process, particulate, water and device-file subcommands with CLI11
 * and turns the parsed values into settings on an HYP_Data. For processing, apply_process_options
 * loads a file and apply_to_loaded resets the correction flags, checks wavelengths and CTD
 * columns, loads the CTD and water files, sets the corrections, then sets the CTD lag (given or
 * estimated) and merges the CTD again. When can_stream holds, process_streamed writes text batch
 * by batch; otherwise the loaded data go to write_corrected or write_netcdf_file. Calibration runs
 * load_calibration_input then write_calibration, whose record indices come from parse_line_range.
 */
#include "process_options.h"
// SPDX-License-Identifier: GPL-3.0-or-later

#include "number_checks.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "data/nearest_index.h"
#include "data/text_file.h"
#include "data/netcdf/netcdf_metadata.h"
#include "data/netcdf/netcdf_reader.h"
#include "data/netcdf/netcdf_writer.h"
#include "data/valve_schedule.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

// Options bind to fields of `o` by reference, and the parse-complete callback captures it, so `o`
// must outlive the parse.
void add_process_options(CLI::App& command, process_options& o) {
    command.add_option("inputs", o.inputs, "Data files: instrument text files of either meter")->required();
    command.add_option("-o,--out", o.output,
                       "Output file (one input), or folder: an existing one or a name ending in /, made when\n"
                       "missing, needed for several inputs; - writes the text to standard output. Default:\n"
                       "beside each input, <input's name without extension>_corrected_<YYYYMMDDhhmmss>.dat");
    auto* ctd = command.add_option("--ctd", o.ctd_file, "CTD text file, merged onto the records by nearest time")
                    ->check(CLI::ExistingFile);
    // Given as one comma-separated value of four fields in the order TIME,PRES,TEMP,SALN;
    // apply_to_loaded refuses repeated or zero fields.
    command.add_option("--ctd-columns", o.ctd_columns, "Field numbers (from 1) of TIME,PRES,TEMP,SALN in the CTD file")
        ->delimiter(',')
        ->expected(4)
        ->default_str("1,2,3,5")
        ->needs(ctd);
    command.add_option("--ctd-time-unit", o.ctd_time_unit,
                       "Unit of the CTD file's time column: ms (as the records' times) or s")
        ->check(CLI::IsMember({"ms", "s"}))
        ->capture_default_str()
        ->needs(ctd);
    command.add_option("--water", o.water_file, "Water calibration (.wcf) or clean-water data file to subtract")
        ->check(CLI::ExistingFile);
    command.add_flag("--temperature-correction", o.temperature_correction, "Correct for temperature");
    command.add_flag("--salinity-correction", o.salinity_correction, "Correct for salinity");
    auto* temperature = command.add_option("--temperature", o.temperature, "Constant temperature, degrees C")
                            ->check(finite_number())
                            ->capture_default_str();
    command.add_option("--temperature-source", o.temperature_source, "Take the temperature from: constant, ctd, onboard")
        ->check(CLI::IsMember({"constant", "ctd", "onboard"}))
        ->capture_default_str();
    // The lower bound is included: 0 psu is accepted, -0.1 is refused.
    auto* salinity = command.add_option("--salinity", o.salinity, "Constant salinity, psu (0 or more)")
                         ->check(finite_within(0.0, HUGE_VAL, "a salinity of 0 psu or more"))
                         ->capture_default_str();
    command.add_option("--salinity-source", o.salinity_source, "Take the salinity from: constant, ctd")
        ->check(CLI::IsMember({"constant", "ctd"}))
        ->capture_default_str();
    // A constant given with another source would be ignored without a word;
    // given with the constant source it is what was meant.
    command.parse_complete_callback([&o, temperature, salinity] {
        // count() counts appearances on the command line, so even a value equal to the default, as
        // in "--temperature 20 --salinity-source ctd --temperature-source ctd", is refused; the
        // callback runs after all options, so their order does not matter.
        if (temperature->count() > 0 && o.temperature_source != "constant")
            throw CLI::ValidationError("--temperature", "a constant temperature needs --temperature-source constant");
        if (salinity->count() > 0 && o.salinity_source != "constant")
            throw CLI::ValidationError("--salinity", "a constant salinity needs --salinity-source constant");
    });
    command.add_option("--scattering", o.scattering,
                       "Scattering correction of a, one of four methods:\n"
                       "baseline (uses a alone: a at the reference subtracted everywhere),\n"
                       "proportional (uses a and c: a at the reference scaled by b = c - a),\n"
                       "percentage (uses a and c: 14 % of b subtracted), or\n"
                       "rottgers (uses a and c: Rottgers, McKee & Wozniak 2013, absorption at the reference\n"
                       "estimated as 0.212 a(ref)^1.135, c divided by the attenuation tube's acceptance)")
        ->check(CLI::IsMember({"baseline", "proportional", "percentage", "rottgers"}));
    // The lower bound of 1e-6 refuses 0, which the help text says c is divided by.
    command.add_option("--acceptance", o.acceptance,
                       "Attenuation tube acceptance factor e_c of the rottgers correction (0 < e_c <= 1)")
        ->check(finite_within(1e-6, 1.0, "an acceptance above 0 and at most 1"))
        ->capture_default_str();
    command.add_flag("--skip-negative", o.skip_negative,
                     "Skip scattering corrections that would make values negative, as the program's setting does");
    command.add_option("--reference-wavelength", o.reference_wavelength,
                       "Scattering reference wavelength, nm, within the data's wavelengths (the nearest\n"
                       "channel is used)")
        ->check(finite_number())
        ->capture_default_str();
    command.add_flag("--residual", o.residual,
                     "Residual temperature and scattering correction (Slade et al. 2010): per record, the\n"
                     "temperature difference that flattens a from 710 to 750 nm, a and c corrected with it and\n"
                     "a proportional scattering term; replaces --scattering; adds the column dT");
    command.add_option("--residual-reference", o.residual_reference,
                       "Scattering reference wavelength of --residual, nm, within the data's wavelengths (the\n"
                       "nearest channel is used)")
        ->check(finite_number())
        ->capture_default_str();
    // Kept as text: "auto" or a number of milliseconds, both parsed in apply_to_loaded.
    command.add_option("--ctd-lag", o.ctd_lag,
                       "Lag of the CTD to the meter: milliseconds added to each record's time before the\n"
                       "nearest CTD row is found, or auto: estimated by cross-correlating the CTD temperature\n"
                       "with --ctd-lag-source")
        ->needs(ctd);
    // Not checked here; parsed in apply_to_loaded, and only when --ctd-lag is auto.
    command.add_option("--ctd-lag-source", o.ctd_lag_source,
                       "What auto correlates with the CTD temperature: onboard (the meter's external\n"
                       "temperature) or a channel as a or c and a wavelength, e.g. c715")
        ->capture_default_str();
    auto* lag_max = command.add_option("--ctd-lag-max", o.ctd_lag_max,
                                       "Largest lag auto tries, ms: above 0 and shorter than the records' time span;\n"
                                       "a best lag at this limit is refused, since the true one may lie beyond")
                        ->check(finite_within(1.0, HUGE_VAL, "a lag of 1 ms or more"))
                        ->capture_default_str();
    // each() runs only for values given on the command line, so ctd_lag_max_given separates an
    // explicit limit from the captured default; only an explicit one is compared with the records'
    // span.
    lag_max->each([&o](const std::string&) { o.ctd_lag_max_given = true; });
    command.add_option("--ctd-lag-relation", o.ctd_lag_relation,
                       "How the --ctd-lag-source series follows the CTD temperature: rises (the meter's own\n"
                       "temperature) or falls (a channel whose value drops as the water warms); no lag\n"
                       "correlating in that sense is refused. auto needs at least half of the records, and 10,\n"
                       "paired with CTD times at a lag to consider it")
        ->check(CLI::IsMember({"rises", "falls"}))
        ->capture_default_str();
    // Kept as text such as "6" or "60s" and read by bin_settings_from_text in apply_to_loaded.
    command.add_option("--bin", o.bin,
                       "Bin the processed records: a number of records (6) or seconds of record time (60s);\n"
                       "each bin's statistic, sample standard deviations (n - 1; sd_ columns, 0 for a bin of\n"
                       "one record) and count (n)");
    command.add_option("--bin-statistic", o.bin_statistic, "Statistic of each bin: mean or median")
        ->check(CLI::IsMember({"mean", "median"}))
        ->capture_default_str();
    command.add_flag("--flags", o.flags,
                     "Quality flags per record (QARTOD: 1 pass, 3 suspect, 4 fail, 9 missing) from gross range,\n"
                     "spike, flat line and time gap tests, as the column flag (not with --bin). Thresholds, a and c\n"
                     "in 1/m: gross range fail outside -0.5 to 15, suspect outside -0.05 to 10; spike (departure\n"
                     "from the mean of the two neighbours, judged at the largest of three in a row) suspect above\n"
                     "0.05, fail above 0.5; flat line suspect after 10, fail after 40 equal values; time gap\n"
                     "suspect above 1000 ms, fail where time runs back; a value that is not finite: missing (9);\n"
                     "in a file decoded with --meter-temperatures, an internal temperature outside the device\n"
                     "file's temperature bins: suspect");
    command.add_flag("--flags-exclude", o.flags_exclude, "Leave records flagged 4 or 9 out of the bins of --bin");
    add_output_format_options(command, o.format, o.netcdf);
    command.footer(
        "Example: brinmar-process process cast*.dat -o processed/ --ctd ctd.txt \\\n"
        "           --temperature-correction --temperature-source ctd \\\n"
        "           --salinity-correction --salinity-source ctd --water pure.wcf --scattering proportional\n");
}

// Shared by subcommands that can write NetCDF, so the format and NetCDF options read the same
// everywhere.
void add_output_format_options(CLI::App& command, std::string& format, netcdf_choices& netcdf) {
    command.add_option("--format", format, "Output: text (the instrument's text files) or netcdf (NetCDF-CF, .nc)")
        ->check(CLI::IsMember({"text", "netcdf"}))
        ->capture_default_str();
    command.add_option("--start-time", netcdf.start_time,
                       "NetCDF: when the acquisition started, e.g. 2010-03-18T14:05:09Z or 2010-03-18T16:05:09+02:00;\n"
                       "default: the data file's start line, else the UTC time in a name Brinmar gave\n"
                       "(hyp_7_20100318T140509Z.dat); without any, NetCDF is refused");
    command.add_option("--timezone", netcdf.time_zone,
                       "NetCDF: the zone of the local time in a name an older Brinmar gave (hyp_7_20100318140509.dat)\n"
                       "or of a --start-time without one: UTC, +02:00, -07:00 (never this computer's zone)");
    command.add_option("--metadata", netcdf.metadata_file,
                       "NetCDF: a file of ACDD attributes, lines \"name = value\": title, summary, keywords,\n"
                       "creator_name, creator_email, institution, project, license, platform,\n"
                       "geospatial_lat, geospatial_lon (decimal degrees) and more")
        ->check(CLI::ExistingFile);
    command.add_flag("--float32", netcdf.float32, "NetCDF: a and c as 32-bit floats (half the size)");
}

namespace {

// A reference outside the data's wavelengths would quietly take the end channel.
void check_wavelength_options(const process_options& o, const HYP_Data& data) {
    // No wavelengths, nothing to compare against: both references pass unchecked.
    if (data.a_wl.empty()) return;
    // minmax_element finds the ends whatever the channel order.
    const auto [low, high] = std::minmax_element(data.a_wl.begin(), data.a_wl.end());
    const auto check = [&](const char* option, double nm) {
        // The negated test also refuses a NaN, which fails both comparisons.
        if (!(nm >= *low && nm <= *high))
            throw failure(std::string(option) + ": " + general_text(nm, 10) + " nm is outside the data's wavelengths (" +
                          general_text(*low, 10) + " to " + general_text(*high, 10) + " nm).");
    };
    // Checked only when a scattering method is chosen, though set_scat_ref is called in every
    // case.
    if (!o.scattering.empty()) check("--reference-wavelength", o.reference_wavelength);
    if (o.residual) {
        // Data the fit cannot serve at all are refused for that first.
        residual_channels_for(std::vector<double>(data.a_wl.begin(), data.a_wl.end()), residual_settings{});
        check("--residual-reference", o.residual_reference);
    }
}

}  // namespace

std::optional<lag_estimate> apply_process_options(const process_options& o, const std::string& input, HYP_Data& data) {
    load_data_file(data, input);
    return apply_to_loaded(o, data);
}

std::optional<lag_estimate> apply_to_loaded(const process_options& o, HYP_Data& data) {
    // Reset first, so flags left by an earlier call on the same HYP_Data do not carry over if this
    // call throws or skips them.
    data.temp_source = data.saln_source = 1;
    data.do_temp = data.do_saln = data.do_water = data.do_scat = false;
    data.ctd_loaded = false;

    // Wavelengths are checked before the CTD and water files are loaded, so a wrong reference is
    // refused before that work.
    check_wavelength_options(o, data);
    if (!o.ctd_file.empty()) {
        const auto& c = o.ctd_columns;
        // A set of four elements means four distinct fields; "1,2,2,5" leaves three and "0,2,3,5"
        // fails the minimum.
        if (c.size() != 4 || std::set<int>(c.begin(), c.end()).size() != 4 || *std::min_element(c.begin(), c.end()) < 1)
            throw failure("--ctd-columns: time, pressure, temperature and salinity need four different fields, "
                          "counted from 1.");
        // From the option's TIME,PRES,TEMP,SALN order the fields go in as time (c[0]), temperature
        // (c[2]), salinity (c[3]), pressure (c[1]).
        data.ctd_file.load(o.ctd_file, c[0], c[2], c[3], c[1],
                           o.ctd_time_unit == "s" ? CTD_Data::time_unit::seconds : CTD_Data::time_unit::milliseconds);
        data.ctd_loaded = true;
        // Merged with whatever lag data holds; merged again below once a --ctd-lag is set.
        data.merge_ctd();
    }
    if (!o.water_file.empty()) {
        data.load_file(o.water_file, true);
        data.do_water = true;
    }
    data.const_temp = o.temperature;
    data.const_saln = o.salinity;
    // Source codes: 1 constant, 2 CTD, 3 onboard; the IsMember checks leave no other text.
    data.temp_source = o.temperature_source == "ctd" ? 2 : o.temperature_source == "onboard" ? 3 : 1;
    data.saln_source = o.salinity_source == "ctd" ? 2 : 1;
    // The onboard source needs onboard temperatures in the file; the data supplies the refusal
    // text.
    if (data.temp_source == 3 && !data.onboard_temperatures) throw failure(data.onboard_refusal_text());
    data.do_temp = o.temperature_correction;
    data.do_saln = o.salinity_correction;
    if (!o.scattering.empty()) {
        data.do_scat = true;
        // Codes 1 to 4 in the help's order; any other text is rottgers (4), the only member left
        // by the IsMember check.
        data.scat_method = o.scattering == "baseline"       ? 1
                           : o.scattering == "proportional" ? 2
                           : o.scattering == "percentage"   ? 3
                                                            : 4;
        data.scat_label_baseline = data.scat_method == 1;
    }
    data.scat_skip_negative = o.skip_negative;
    data.rottgers.acceptance = o.acceptance;
    // The nearest channel to the reference is taken, whether or not scattering is on.
    data.set_scat_ref(o.reference_wavelength);
    std::optional<lag_estimate> estimated;
    data.do_flags = o.flags;
    data.flags_exclude = o.flags_exclude;
    data.do_residual = o.residual;
    data.residual.reference_nm = o.residual_reference;
    // Refused before anything is written, not part way through the header.
    if (data.do_residual) residual_channels_for(std::vector<double>(data.a_wl.begin(), data.a_wl.end()), data.residual);
    if (!o.bin.empty()) {
        // Any --bin-statistic other than "median" means mean.
        data.binning = bin_settings_from_text(o.bin, o.bin_statistic == "median" ? bin_statistic::median : bin_statistic::mean);
        data.do_bin = true;
    }
    if (!o.ctd_lag.empty()) {
        if (o.ctd_lag == "auto") {
            lag_settings settings;
            settings.max_lag_ms = o.ctd_lag_max;
            int source = HYP_Data::lag_source_onboard;
            int channel = 0;
            if (o.ctd_lag_source != "onboard") {
                // Examples: "c715" gives tube 'c' and 715; "a" alone fails on an empty number;
                // "c715nm" fails because parsing stops before "nm".
                const char tube = o.ctd_lag_source.empty() ? '?' : o.ctd_lag_source.front();
                double wavelength = 0;
                const char* first = o.ctd_lag_source.data() + 1;
                const char* last = o.ctd_lag_source.data() + o.ctd_lag_source.size();
                const auto [end, error] = std::from_chars(first, last, wavelength);
                if ((tube != 'a' && tube != 'c') || error != std::errc{} || end != last || first == last)
                    throw failure("\"" + o.ctd_lag_source + "\" is not onboard or a channel such as c715.");
                source = tube == 'a' ? HYP_Data::lag_source_a : HYP_Data::lag_source_c;
                // The nearest channel of that tube is taken, so c715 may select a channel a little
                // away from 715 nm.
                channel = nearest_index(wavelength, tube == 'a' ? data.a_wl : data.c_wl);
            }
            settings.invert = o.ctd_lag_relation == "falls";
            // Only an explicit limit is compared, and only with records present; the default is
            // not.
            if (o.ctd_lag_max_given && !data.records.empty()) {
                const double span_ms = data.records.back().time - data.records.front().time;
                // The negated test refuses equality too: a limit of 5000 ms over a span of 5000 ms
                // is refused.
                if (!(o.ctd_lag_max < span_ms))
                    throw failure("--ctd-lag-max: " + general_text(o.ctd_lag_max, 10) +
                                  " ms is not shorter than the records' time span of " + general_text(span_ms, 10) +
                                  " ms.");
            }
            // The estimate sets the lag, is kept for reporting, and names its source with the
            // chosen channel's own wavelength to six significant digits, e.g. "c714.8".
            estimated = data.estimate_ctd_lag(source, channel, settings);
            data.ctd_lag_ms = estimated->lag_ms;
            data.ctd_lag_estimated = *estimated;
            data.ctd_lag_estimated_from =
                source == HYP_Data::lag_source_onboard
                    ? std::string("the meter's temperature")
                    : (source == HYP_Data::lag_source_a ? "a" : "c") +
                          general_text((source == HYP_Data::lag_source_a ? data.a_wl : data.c_wl)[static_cast<std::size_t>(channel)], 6);
        } else {
            double lag = 0;
            const char* last = o.ctd_lag.data() + o.ctd_lag.size();
            // from_chars takes the whole text, so "12.5" gives 12.5 ms, "12 ms" and "+12" are
            // refused, and a negative lag is accepted.
            const auto [end, error] = std::from_chars(o.ctd_lag.data(), last, lag);
            if (error != std::errc{} || end != last || !std::isfinite(lag))
                throw failure("\"" + o.ctd_lag + "\" is not auto or a lag in milliseconds.");
            data.ctd_lag_ms = lag;
        }
        // Merged again so each record is matched to the CTD row nearest its time plus the lag.
        data.merge_ctd();
    }
    // Holds a value only on the auto path; empty for a fixed lag or no lag.
    return estimated;
}

// For example: "CTD lag 250 ms (correlation 0.9312, the series ..., 812 points, searched to ±5000
// ms)", the sense phrase coming from lag_sense_text.
std::string lag_report(const lag_estimate& estimate) {
    return "CTD lag " + general_text(estimate.lag_ms, 6) + " ms (correlation " + fixed_text(estimate.correlation, 4) +
           ", the series " + lag_sense_text(estimate) + ", " + std::to_string(estimate.pairs) + " points, searched to \u00b1" + general_text(estimate.searched_ms, 6) +
           " ms)";
}

// Streaming writes each batch as it is read, so it is used only for text output without binning,
// flags, an automatic lag or the residual fit.
bool can_stream(const process_options& o) {
    // The residual fit's header counts the records it could not correct.
    return o.format == "text" && o.bin.empty() && !o.flags && o.ctd_lag != "auto" && !o.residual;
}

// load_file_in_batches fills data with each batch and calls write_batch; the first batch gets all
// the settings and the header, later ones only the per-record steps.
std::size_t process_streamed(const process_options& o, const std::string& input, HYP_Data& data,
                             const std::string& path) {
    std::ofstream out;
    bool started = false;
    std::size_t records = 0;
    const auto write_batch = [&] {
        if (!started) {
            // The returned estimate is discarded: can_stream excludes an automatic lag, so there
            // is none.
            apply_to_loaded(o, data);
            data.start_processed(out, path, true);
            started = true;
        } else {
            // What apply_to_loaded does per record, for each further batch.
            // A part of the file beyond the CTD's times is counted, not refused.
            if (!o.ctd_file.empty() || !o.ctd_lag.empty()) data.merge_ctd(false);
            data.set_scat_ref(o.reference_wavelength);
        }
        data.append_processed(out, true);
        records += data.records.size();
    };
    // A few thousand records at a time: the file grows, memory does not.
    data.load_file_in_batches(input, 4096, write_batch);
    // An input with no records is refused after reading, before the output is finished.
    if (records == 0) throw failure(no_records_text);
    text_file::finish_saving(out, path, data);
    return records;
}

void write_corrected(HYP_Data& data, const std::string& path) { data.save_processed(path, true, false); }

namespace {

// Strips is_c_space characters from both ends; an all-space text becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return text;
}

// A record index written out in full: digits only.
std::optional<long> index_in(std::string_view text) {
    text = trimmed(text);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "  42 " gives 42; "", "4a" and "-3" give nothing, as does a number too large for long.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string_view after_word(std::string_view text, std::string_view word) {
    text = trimmed(text);
    if (text.substr(0, word.size()) == word) text.remove_prefix(word.size());
    return text;
}

}  // namespace

void write_netcdf_file(const HYP_Data& data, const std::string& path, bool corrected, const netcdf_choices& netcdf,
                       const std::string& device_file, const std::string& raw_capture,
                       const record_counts* raw_counts) {
    netcdf_options options;
    options.raw_counts = raw_counts;
    options.corrected = corrected;
    // The start time comes from --start-time and --timezone, else from the raw capture's name when
    // one is given, else from the data file's.
    options.start = find_start(data, {netcdf.start_time, netcdf.time_zone, raw_capture.empty() ? data.data_file : raw_capture});
    if (!options.start) throw failure(start_unknown_process_text);
    if (!netcdf.metadata_file.empty()) options.metadata = read_netcdf_metadata(netcdf.metadata_file);
    options.float32 = netcdf.float32;
    options.command_line = netcdf.command_line;
    options.device_file = device_file;
    options.raw_capture = raw_capture;
    // Defaults to the current time.
    options.created = std::time(nullptr);
    // The convention of reproducible builds: a file made twice from the same
    // data is the same file.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
        if (const auto seconds = whole_number(epoch); seconds && *seconds >= 0 && *seconds == std::floor(*seconds))
            options.created = static_cast<std::time_t>(*seconds);
    write_netcdf(data, path, options);
}

// Example: "12,120-123" gives 12, 120, 121, 122; the result is sorted and repeats dropped, so
// "5,3-6" gives 3, 4, 5.
std::vector<int> parse_line_range(const std::string& text, std::size_t count) {
    const auto bad = [&text] {
        return failure("\"" + text + "\" is not a list of record numbers such as 42-94 or 458 (or the window's "
                       "labels, such as \"Lines 42 - 94\" or \"Line 458\").");
    };
    const auto outside = [&text, count] {
        // For an empty file the message reads "records 0 to 0".
        return failure("Records " + text + " are not in the file, which holds records 0 to " +
                       std::to_string(count == 0 ? 0 : count - 1) + ".");
    };
    std::vector<int> lines;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const auto dash = item.find('-');
        // An item without a dash is a single record; with one, a half-open range.
        if (dash == std::string_view::npos) {
            // A pick: "Line N" is record N.
            const auto line = index_in(after_word(item, "Line"));
            if (!line) throw bad();
            // A pick must be below count: with 100 records, 99 is the last.
            if (static_cast<std::size_t>(*line) >= count) throw outside();
            lines.push_back(static_cast<int>(*line));
        } else {
            // A range: "Lines F - E" holds records F to E - 1.
            const auto first = index_in(after_word(item.substr(0, dash), "Lines"));
            const auto end = index_in(item.substr(dash + 1));
            if (!first || !end) throw bad();
            // "42-42" holds no record and is refused.
            if (*end <= *first)
                throw failure("Records " + std::string(trimmed(item)) + " hold no record: a range F-E holds records F to E - 1.");
            // The end is excluded, so it may equal count: 0-100 is allowed for 100 records.
            if (static_cast<std::size_t>(*end) > count) throw outside();
            for (long n = *first; n < *end; ++n) lines.push_back(static_cast<int>(n));
        }
        // A trailing comma leaves an empty item, which index_in refuses.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

void add_particulate_options(CLI::App& command, particulate_options& o) {
    command.add_option("inputs", o.inputs, "Data files of a flow-through system with filtered periods")->required();
    command.add_option("-o,--out", o.output,
                       "Output file (one input), or folder: an existing one or a name ending in /, needed for\n"
                       "several inputs; - writes to standard output. Default: beside each input,\n"
                       "<input's name without extension>_particulate.dat");
    command.add_option("--schedule", o.schedule,
                       "Valve schedule: one filtered period a line, start and end in the records' milliseconds;\n"
                       "without it the periods are found from the step in c")
        ->check(CLI::ExistingFile);
    // With --schedule these step settings are still filled in, though switching_by_schedule is
    // set.
    command.add_option("--channel", o.channel_nm, "c wavelength whose step marks the filtered periods, nm")
        ->check(finite_within(0.0, HUGE_VAL, "a wavelength of 0 nm or more"))
        ->capture_default_str();
    // The lower bound of 1e-9 refuses a step of 0.
    command.add_option("--min-step", o.min_step, "Smallest step in c that counts as filtering, 1/m")
        ->check(finite_within(1e-9, HUGE_VAL, "a step above 0"))
        ->capture_default_str();
    command.add_option("--min-duration", o.min_duration_s, "Shortest filtered period, s")
        ->check(finite_within(0.0, HUGE_VAL, "a duration of 0 s or more"))
        ->capture_default_str();
    command.add_option("--max-edge", o.max_edge_s,
                       "A filtered period begins and ends with a sharp step in c: three quarters of its depth\n"
                       "within this time of the step, s. A valve switches within the tubes' flush time while\n"
                       "natural changes take minutes, so a gradual drop of c is not taken for filtering")
        ->check(finite_within(0.0, HUGE_VAL, "a time of 0 s or more"))
        ->capture_default_str();
    // At most 0.49 at each end, so some of every period is left.
    command.add_option("--trim", o.trim, "Share of each period left out at either end while the water settles")
        ->check(finite_within(0.0, 0.49, "a share from 0 to 0.49"))
        ->capture_default_str();
    command.add_option("--flush", o.flush_s,
                       "Total water within this time of either end of a filtered period is left out while the\n"
                       "tubes flush, s (30: an underway system's tubes and intake line flush within it)")
        ->check(finite_within(0.0, HUGE_VAL, "a time of 0 s or more"))
        ->capture_default_str();
    command.add_option("--particulate-span", o.span,
                       "Records before the first or after the last filtered period, whose dissolved part is the\n"
                       "nearest period's held: marked (span_flag 3; between periods 1) so the file keeps every\n"
                       "record, or inside (left out)")
        ->check(CLI::IsMember({"marked", "inside"}))
        ->capture_default_str();
    command.footer("Example: brinmar-process particulate underway.dat --schedule valve.txt -o underway_p.dat\n");
}

particulate_counts write_particulate(const particulate_options& o, const std::string& input, HYP_Data& data,
                                     const std::string& path) {
    load_data_file(data, input);
    if (!o.schedule.empty()) {
        data.valve_schedule = read_valve_schedule(o.schedule);
        data.switching_by_schedule = true;
    }
    switching_detection& steps = data.switching_from_steps;
    steps.channel_nm = o.channel_nm;
    steps.min_step = o.min_step;
    // Seconds are given on the command line; the records' times are in milliseconds.
    steps.min_duration_ms = o.min_duration_s * 1000.0;
    steps.max_edge_ms = o.max_edge_s * 1000.0;
    data.switching.trim = o.trim;
    data.switching.flush_ms = o.flush_s * 1000.0;
    data.switching.span = o.span == "inside" ? particulate_span::inside : particulate_span::marked;
    return data.write_particulate(path);
}

// `water` picks the help text, the footer and whether --water-temperature exists.
void add_calibration_options(CLI::App& command, calibration_options& o, bool water) {
    command.add_option("input", o.input, "Data file holding the clean-water records")->required();
    command.add_option("--lines", o.lines,
                       "Records to average, numbered as the Selected Data window labels them (from 0): N is the\n"
                       "record of \"Line N\", F-E the records F to E - 1 of \"Lines F - E\"; several, joined\n"
                       "by commas, count each record once (e.g. 120-180 or 12,120-180)")
        ->required();
    command.add_option("-o,--out", o.output,
                       water ? "Water calibration file to write (.wcf), or a folder (existing, or ending in /) for\n"
                               "<input's name without extension>.wcf; - writes to standard output"
                             : "Device file to write (.dev), or a folder (existing, or ending in /) for\n"
                               "<input's name without extension>.dev; - writes to standard output")
        ->required();
    if (water) {
        // Optional: when absent, write_calibration takes the file's factory calibration
        // temperature.
        command.add_option("--water-temperature", o.water_temperature,
                           "Temperature of the clean water, degrees C (default: the factory calibration temperature)");
        command.footer("Example: brinmar-process water cal.dat --lines 120-180 --water-temperature 19.8 -o cal.wcf\n");
    } else {
        command.footer("Example: brinmar-process devfile cal.dat --lines 120-180 -o new.dev\n");
    }
}

void load_calibration_input(const calibration_options& o, HYP_Data& data) {
    load_data_file(data, o.input);
    // Constant sources and no corrections, so the records are averaged as loaded.
    data.temp_source = data.saln_source = 1;
    data.do_temp = data.do_saln = data.do_water = data.do_scat = false;
}

void write_calibration(const calibration_options& o, bool water, HYP_Data& data, const std::string& path) {
    // Indices are checked against the record count before anything is written.
    const std::vector<int> lines = parse_line_range(o.lines, data.records.size());
    if (water) {
        const double temperature = o.water_temperature.value_or(data.factory_temp);
        // Set on the data as well as passed to the writer.
        data.const_temp = temperature;
        data.write_water_file(path, lines, temperature);
    } else {
        data.write_device_file(path, lines);
    }
}

}  // namespace brinmar
