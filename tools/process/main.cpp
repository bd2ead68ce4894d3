// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-process: the post-processing of Brinmar without a window, for a
// cruise's worth of files in one call.

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "data/data_set.h"
#include "data/output_file.h"
#include "data/netcdf/acquisition_start.h"
#include "data/netcdf/netcdf_reader.h"
#include "data/raw_capture_import.h"
#include "data/utc_time.h"
#include "instrument/failure.h"
#include "instrument/parent_reader.h"
#include "output_names.h"
#include "process_options.h"
#include "progress_line.h"
#include "standard_output.h"
#include "stderr_helper.h"

namespace fs = std::filesystem;
using namespace brinmar;

namespace {

// " (checksum 3, cut 1)": the reasons of the losses, those that occurred.
std::string loss_reasons(const decoder_losses& lost) {
    // Adds only the reasons whose count is above zero, in the fixed order of the table. Checksum
    // 3, pad 0, cut 1 and wrong length 0 give " (checksum 3, cut 1)"; all zero give an empty
    // string.
    std::string text;
    const std::pair<const char*, std::uint64_t> reasons[] = {
        {"checksum", lost.checksum}, {"pad", lost.pad}, {"cut", lost.cut}, {"wrong length", lost.wrong_length}};
    for (const auto& [name, count] : reasons) {
        if (count == 0) continue;
        // The first reason opens the parenthesis and each later one is set off by a comma.
        text += text.empty() ? " (" : ", ";
        text += std::string(name) + " " + std::to_string(count);
    }
    return text.empty() ? text : text + ")";
}

// A progress bar on the progress line for inputs large enough to wait for.
class progress_bar {
public:
    // Whether the bar shows is decided once: only for totals above 8,000,000 and only when the
    // line is a terminal. A total of 0 therefore never shows it.
    progress_bar(progress_line& line, std::string label, std::size_t total)
        : line_(line), label_(std::move(label)), shown_(total > 8'000'000 && line.terminal()) {}
    // Ending the line on destruction also clears the bar when a failure leaves the scope early.
    ~progress_bar() { finish(); }
    bool shown() const { return shown_; }
    // Takes the bar off its line, so that what is printed next starts a
    // line of its own.
    void finish() {
        if (shown_) line_.end();
    }
    void update(std::size_t done, std::size_t total) {
        // A zero total would divide by zero in the next line, so nothing is drawn then.
        if (!shown_ || total == 0) return;
        // Truncated, so 99.9 % shows as 99.
        const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
        // Redraws only when the whole percentage changes, not on every callback.
        if (percent == last_) return;
        last_ = percent;
        // Each of the 25 cells stands for 4 %. At 37 %, 9 cells are filled and 16 are spaces.
        const int filled = percent / 4;
        line_.draw(label_ + " [" + std::string(filled, '#') + std::string(25 - filled, ' ') + "] " +
                   std::to_string(percent) + "%");
    }

private:
    progress_line& line_;
    std::string label_;
    bool shown_;
    // -1 differs from every percentage at or above 0, so the first update always draws.
    int last_ = -1;
};

// Ends the progress line first so the message starts a line of its own, and drops trailing
// newlines so the message ends with exactly one. It returns 1 so that callers can add it to their
// failure count.
int report(progress_line& line, const std::string& file, const std::string& text) {
    line.end();
    std::string clean = text;
    while (!clean.empty() && clean.back() == '\n') clean.pop_back();
    std::cerr << "brinmar-process: " << file << ": " << clean << '\n';
    return 1;
}

// The current time as a UTC stamp. run_process takes it once, so every output of a run carries the
// same stamp.
std::string time_stamp() { return utc_stamp(static_cast<std::int64_t>(std::time(nullptr))); }

// What every subcommand's outputs obey: the files a run reads are never
// written over, and an existing output only with --overwrite.
struct output_policy {
    bool overwrite = false;
    std::vector<std::string> other_inputs;  // device file, CTD file, water file, valve schedule
};

// Lists the identities of the run's inputs and of the policy's other files, for write_output to
// check each output against. Files for which identity_of gives nothing are left off the list.
output_rules rules_for(const output_policy& policy, const std::vector<std::string>& inputs, bool text) {
    output_rules rules;
    rules.overwrite = policy.overwrite;
    // Only text outputs may be streamed to a special file.
    rules.stream_to_special = text;
    for (const auto* list : {&inputs, &policy.other_inputs})
        for (const std::string& input : *list)
            if (const auto identity = identity_of(input)) rules.inputs.push_back(*identity);
    return rules;
}

void write_to(const std::string& output, const output_rules& rules, const std::function<void(const std::string&)>& writer) {
    // Output to standard output skips the rename rules. Flushing cout first puts anything already
    // buffered before the written data.
    if (output == standard_output_name) {
        std::cout.flush();
        write_to_standard_output(writer);
        return;
    }
    write_output(output, rules, writer);
}

// The line that says what became of an input: on standard output, unless
// the output itself goes there.
std::ostream& summary(progress_line& line, const std::string& output) {
    // Ends the progress line first. When the data itself goes to standard output, the summary goes
    // to standard error so it does not mix into the data.
    line.end();
    return output == standard_output_name ? std::cerr : std::cout;
}

// The command as a shell would take it again: words with anything but
// letters, digits and -_./=:+, in single quotes.
std::string command_line(int argc, char** argv) {
    std::string text = "brinmar-process";
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // A word is left bare only when it is not empty and has no character outside the listed
        // set; an empty word is quoted as ''.
        const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                   "0123456789-_./=:+,") == std::string::npos;
        text += ' ';
        if (plain) {
            text += word;
            continue;
        }
        text += '\'';
        // A single quote inside a quoted word becomes '\'': close, escaped quote, reopen. So it's
        // becomes 'it'\''s'.
        for (const char ch : word) text += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        text += '\'';
    }
    return text;
}

// A malformed --start-time or --timezone, refused once before any file is read.
void check_netcdf_choices(const netcdf_choices& choices) {
    // The zone is parsed only when given, and the start time is parsed against it. Both results
    // are dropped, since the calls serve only to refuse bad text before any file is read.
    const std::optional<int> zone =
        choices.time_zone.empty() ? std::nullopt : std::optional<int>(parse_time_zone(choices.time_zone));
    if (!choices.start_time.empty()) parse_start_time(choices.start_time, zone);
}

// What decode adds to its files besides a and c.
struct decode_extras {
    bool meter_temperatures = false;  // text: the meter's temperature columns
    bool raw_counts = false;          // NetCDF: every record's raw counts
};

// Decodes each capture in turn into its own .nc or .dat output. A failing capture is reported on
// standard error and the loop goes on to the next. The result is 1 when any capture failed.
int run_decode(const std::string& device_file, const std::vector<std::string>& captures, const std::string& out_dir,
               const std::string& format, const netcdf_choices& choices, const decode_extras& extras, bool verbose,
               const output_policy& policy, progress_line& line) {
    const bool netcdf = format == "netcdf";
    // Refused once, before any file is read.
    if (netcdf) check_netcdf_choices(choices);
    // One output name per capture, in the same order, made from the capture's stem with .nc or
    // .dat.
    const std::vector<std::string> outputs =
        plan_outputs(captures, {out_dir, true, !netcdf, [netcdf](const fs::path& in) {
                                    return stem_name(in, netcdf ? ".nc" : ".dat");
                                }});
    // The device file joins the protected inputs, so no output may replace it.
    output_policy with_dev = policy;
    with_dev.other_inputs.push_back(device_file);
    const output_rules rules = rules_for(with_dev, captures, !netcdf);
    int failures = 0;
    for (std::size_t i = 0; i < captures.size(); ++i) {
        const std::string& capture = captures[i];
        const std::string& out = outputs[i];
        try {
            check_readable(capture);
            std::error_code ignored;
            // On error file_size returns the all-ones value and sets the error code. It is mapped
            // to 0 below, which keeps the bar hidden.
            const std::uintmax_t size = fs::file_size(capture, ignored);
            progress_bar bar(line, fs::path(capture).filename().string(), size == static_cast<std::uintmax_t>(-1) ? 0 : size);
            HYP_Data data(std::make_unique<stderr_helper>(line, verbose, !bar.shown()));
            data.write_meter_temperatures = extras.meter_temperatures;
            const auto show = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
            std::size_t records = 0;
            decoder_losses lost;
            // The writer writes to the path that write_to hands it.
            write_to(out, rules, [&](const std::string& path) {
                if (netcdf) {
                    // Held for this file only, and let go of before the next capture.
                    record_counts counts;
                    const auto reader =
                        import_raw_capture(device_file, capture, data, show, extras.raw_counts ? &counts : nullptr);
                    write_netcdf_file(data, path, false, choices, device_file, capture,
                                      extras.raw_counts ? &counts : nullptr);
                    records = data.records.size();
                    lost = reader->losses;
                } else {
                    // Streamed: a day's capture needs no more memory than a minute's.
                    const streamed_capture decoded = decode_raw_capture_to_text(device_file, capture, path, data, show);
                    records = decoded.records;
                    // Counted since the start: the streamed reader lets go
                    // of its records, and of lost_count with them, as it writes.
                    lost = decoded.reader->losses;
                }
            });
            // Ends the bar before the summary so that the summary starts a line of its own.
            bar.finish();
            // A summary such as "cast1.bin: 1200 records, 4 lost (checksum 3, cut 1) ->
            // decoded/cast1.dat".
            summary(line, out) << capture << ": " << records << " records, " << lost.total() << " lost" << loss_reasons(lost)
                         << " -> " << out << '\n';
        } catch (const failure& f) {
            failures += report(line, capture, f.what());
        }
    }
    // Any failure gives 1, exit_some_failed, while the other captures are still done.
    return failures ? 1 : 0;
}

// Corrects each input into a file named after its stem, "_corrected_" and the run's stamp. Inputs
// that can be streamed are processed in one pass; the others are loaded whole, corrected and
// written.
int run_process(const process_options& options, bool verbose, const output_policy& policy, progress_line& line) {
    const std::string stamp = time_stamp();
    const bool netcdf = options.format == "netcdf";
    if (netcdf) check_netcdf_choices(options.netcdf);
    const std::vector<std::string> outputs =
        plan_outputs(options.inputs, {options.output, false, !netcdf, [&](const fs::path& in) {
                                          return stem_name(in, "_corrected_" + stamp + (netcdf ? ".nc" : ".dat"));
                                      }});
    output_policy with_files = policy;
    // The CTD and water files, when given, are protected like the inputs.
    for (const std::string* file : {&options.ctd_file, &options.water_file})
        if (!file->empty()) with_files.other_inputs.push_back(*file);
    const output_rules rules = rules_for(with_files, options.inputs, !netcdf);
    int failures = 0;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& input = options.inputs[i];
        const std::string& out = outputs[i];
        try {
            check_readable(input);
            HYP_Data data(std::make_unique<stderr_helper>(line, verbose));
            // A NetCDF input is read whole by the library.
            if (can_stream(options) && !is_netcdf_file(input)) {
                std::size_t records = 0;
                write_to(out, rules, [&](const std::string& path) { records = process_streamed(options, input, data, path); });
                summary(line, out) << input << ": " << records << " records -> " << out << '\n';
                continue;
            }
            std::optional<lag_estimate> lag;
            write_to(out, rules, [&](const std::string& path) {
                lag = apply_process_options(options, input, data);
                // Throwing inside the writer makes this input fail and be reported like any other
                // failure.
                if (data.records.empty()) throw failure(no_records_text);
                if (netcdf)
                    write_netcdf_file(data, path, true, options.netcdf);
                else
                    write_corrected(data, path);
            });
            summary(line, out) << input << ": " << data.records.size() << " records -> " << out;
            // The lag estimate is appended only when the options produced one.
            if (lag) summary(line, out) << " (" << lag_report(*lag) << ')';
            summary(line, out) << '\n';
        } catch (const failure& f) {
            failures += report(line, input, f.what());
        }
    }
    return failures ? 1 : 0;
}

// Splits each flow-through input into a "_particulate.dat" text file. The valve schedule, when
// given, is protected as an input.
int run_particulate(const particulate_options& options, bool verbose, const output_policy& policy,
                    progress_line& line) {
    const std::vector<std::string> outputs = plan_outputs(
        options.inputs, {options.output, false, true, [](const fs::path& in) { return stem_name(in, "_particulate.dat"); }});
    output_policy with_schedule = policy;
    if (!options.schedule.empty()) with_schedule.other_inputs.push_back(options.schedule);
    const output_rules rules = rules_for(with_schedule, options.inputs, true);
    int failures = 0;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& input = options.inputs[i];
        try {
            check_readable(input);
            HYP_Data data(std::make_unique<stderr_helper>(line, verbose));
            particulate_counts counts;
            write_to(outputs[i], rules, [&](const std::string& path) { counts = write_particulate(options, input, data, path); });
            // The final word follows --span: "left out" only for "inside", "marked" for anything
            // else.
            summary(line, outputs[i]) << input << ": " << counts.periods << " filtered periods -> " << outputs[i] << " ("
                                      << counts.written << " records; left out while flushing " << counts.flushing
                                      << "; outside the periods " << counts.outside
                                      << (options.span == "inside" ? " left out" : " marked") << ")\n";
        } catch (const failure& f) {
            failures += report(line, input, f.what());
        }
    }
    return failures ? 1 : 0;
}

// One input and one output: .wcf for a water calibration, .dev for a device file.
int run_calibration(const calibration_options& options, bool water, bool verbose, const output_policy& policy,
                    progress_line& line) {
    const std::vector<std::string> inputs{options.input};
    const std::vector<std::string> outputs = plan_outputs(
        inputs, {options.output, false, true, [water](const fs::path& in) { return stem_name(in, water ? ".wcf" : ".dev"); }});
    try {
        check_readable(options.input);
        HYP_Data data(std::make_unique<stderr_helper>(line, verbose));
        write_to(outputs[0], rules_for(policy, inputs, true), [&](const std::string& path) {
            load_calibration_input(options, data);
            write_calibration(options, water, data, path);
        });
    } catch (const failure& f) {
        // Failing, the single input gives status 1 and no summary.
        return report(line, options.input, f.what());
    }
    summary(line, outputs[0]) << options.input << ": records " << options.lines << " -> " << outputs[0] << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set up before any output is written, so an interrupted run can remove its partial outputs.
    remove_partial_outputs_on_interrupt();
    CLI::App app{
        "brinmar-process: Brinmar's post-processing without a window.\n"
        "Decodes raw captures, corrects data files (temperature, salinity, water\n"
        "blank, scattering, CTD merge) and makes water calibrations and device\n"
        "files from clean-water records. Many files can be given in one call.\n"
        "Every output is written under a temporary name beside it and renamed\n"
        "when complete; no output replaces one of the files it is made from, and\n"
        "an existing output is kept unless --overwrite is given. Errors name the\n"
        "file and the system's reason, go to standard error, and the other files\n"
        "are still done."};
    app.footer(tools::exit_status_text(true));
    tools::add_version_flag(app, "brinmar-process");
    // Exactly one subcommand, which lets the dispatch below fall through to devfile.
    app.require_subcommand(1);
    // -v and -f are read after the subcommand too.
    app.fallthrough();
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Also show notices such as skipped data lines");
    output_policy policy;
    app.add_flag("-f,--overwrite", policy.overwrite, "Replace outputs that exist already (never an input)");

    auto* decode = app.add_subcommand("decode", "Decode raw captures (.bin) into instrument text files (.dat)");
    std::string dev;
    std::vector<std::string> captures;
    std::string decode_out;
    // The device file must exist before anything runs.
    decode->add_option("--dev", dev, "The meter's device file (.dev)")->required()->check(CLI::ExistingFile);
    decode->add_option("captures", captures, "Raw capture files")->required();
    decode->add_option("-o,--out", decode_out,
                       "Folder for the .dat (.nc) files, made when missing (default: beside each capture);\n"
                       "- writes the text of one capture to standard output");
    std::string decode_format = "text";
    netcdf_choices decode_netcdf;
    add_output_format_options(*decode, decode_format, decode_netcdf);
    bool decode_meter_temperatures = false;
    decode->add_flag("--meter-temperatures", decode_meter_temperatures,
                     "Text: add the meter's external (ExtTemp(C)) and internal (IntTemp(C)) temperatures\n"
                     "as the last columns, announced by a header line (the nine-channel meter has\n"
                     "no external sensor: its files get IntTemp(C) alone); process then takes\n"
                     "--temperature-source onboard, --ctd-lag-source onboard and the flags'\n"
                     "temperature test from them. Off: the files are as ever");
    bool decode_raw_counts = false;
    decode->add_flag("--raw-counts", decode_raw_counts,
                     "NetCDF: also the meter's raw signal and reference counts of each record, before\n"
                     "calibration (a_signal_counts, a_reference_counts, c_signal_counts, c_reference_counts;\n"
                     "the nine-channel meter's reference is its frame's). Off: the files are as ever");
    // A NetCDF file names its variables itself and carries the internal
    // temperature whenever the decoder gave it.
    decode->parse_complete_callback([&decode_meter_temperatures, &decode_raw_counts, &decode_format] {
        // Runs once parsing is complete. A ValidationError thrown here reaches parse_command_line
        // like any parse error and ends the program with exit_usage.
        if (decode_meter_temperatures && decode_format != "text")
            throw CLI::ValidationError("--meter-temperatures", "adds columns to text files only (--format text)");
        if (decode_raw_counts && decode_format != "netcdf")
            throw CLI::ValidationError("--raw-counts", "adds variables to NetCDF files only (--format netcdf)");
    });
    decode->footer("Example: brinmar-process decode --dev meter.dev cast*.bin -o decoded/\n");

    auto* process = app.add_subcommand("process", "Correct data files and write processed files");
    process_options options;
    add_process_options(*process, options);

    auto* water = app.add_subcommand("water", "Write a water calibration (.wcf) from clean-water records");
    calibration_options water_options;
    add_calibration_options(*water, water_options, true);

    auto* devfile_cmd = app.add_subcommand("devfile", "Write a device file whose offsets are lowered by clean-water records");
    calibration_options devfile_options;
    add_calibration_options(*devfile_cmd, devfile_options, false);

    auto* particulate = app.add_subcommand(
        "particulate", "Particulate (ap, cp) and dissolved (ag, cg) parts of flow-through data by filtered switching");
    particulate_options particulate_opts;
    add_particulate_options(*particulate, particulate_opts);

    // Each subcommand's own help also ends with the exit statuses, after decode's example.
    for (CLI::App* command : {decode, process, water, devfile_cmd, particulate})
        command->footer(command->get_footer() + tools::exit_status_text(true));

    // A value here ends the program at once: 0 after --help or --version, 2 after a parse error.
    if (const auto status = tools::parse_command_line(app, argc, argv)) return *status;
    const std::string command = command_line(argc, argv);
    // The same rebuilt command goes into both decode's and process's NetCDF choices, whichever
    // runs.
    decode_netcdf.command_line = options.netcdf.command_line = command;

    progress_line line;
    try {
        // A subcommand converts to true only when it was given on the command line.
        if (*decode)
            return run_decode(dev, captures, decode_out, decode_format, decode_netcdf,
                              {decode_meter_temperatures, decode_raw_counts}, verbose, policy, line);
        if (*process) return run_process(options, verbose, policy, line);
        if (*particulate) return run_particulate(particulate_opts, verbose, policy, line);
        if (*water) return run_calibration(water_options, true, verbose, policy, line);
        return run_calibration(devfile_options, false, verbose, policy, line);
    } catch (const usage_error& e) {
        line.end();
        std::cerr << "brinmar-process: " << e.what() << '\n';
        return tools::exit_usage;
    } catch (const failure& f) {
        // Failures thrown outside the per-file loops, such as by check_netcdf_choices, end the run
        // with 1.
        return report(line, "brinmar-process", f.what());
    } catch (const std::exception& e) {
        return report(line, "brinmar-process", e.what());
    }
}
