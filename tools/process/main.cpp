// brinmar-process: the post-processing of Brinmar without a window, for a
// cruise's worth of files in one call.

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/netcdf/acquisition_start.h"
#include "data/raw_capture_import.h"
#include "instrument/failure.h"
#include "process_options.h"
#include "stderr_helper.h"

namespace fs = std::filesystem;
using namespace brinmar;

namespace {

// A progress bar on standard error for inputs large enough to wait for, and
// only when a person is watching.
class progress_bar {
public:
    progress_bar(std::string label, std::size_t total)
        : label_(std::move(label)), shown_(total > 8'000'000 && ::isatty(STDERR_FILENO)) {}
    ~progress_bar() {
        if (shown_ && drawn_) std::cerr << "\r\033[K" << std::flush;
    }
    void update(std::size_t done, std::size_t total) {
        if (!shown_ || total == 0) return;
        const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
        if (percent == last_) return;
        last_ = percent;
        drawn_ = true;
        const int filled = percent / 4;
        std::cerr << '\r' << label_ << " [" << std::string(filled, '#') << std::string(25 - filled, ' ') << "] "
                  << percent << "%" << std::flush;
    }

private:
    std::string label_;
    bool shown_;
    bool drawn_ = false;
    int last_ = -1;
};

int report(const std::string& file, const std::string& text) {
    std::string clean = text;
    while (!clean.empty() && clean.back() == '\n') clean.pop_back();
    std::cerr << "brinmar-process: " << file << ": " << clean << '\n';
    return 1;
}

std::string time_stamp() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", std::localtime(&now));
    return text;
}

// The name the Save command proposes: the data file without its last four
// characters (its extension), then "_corrected_" and the time.
std::string proposed_processed_name(const std::string& data_file, const std::string& stamp, const std::string& ext) {
    const std::string stem = data_file.size() >= 4 ? data_file.substr(0, data_file.size() - 4) : std::string();
    return stem + "_corrected_" + stamp + ext;
}

int run_decode(const std::string& device_file, const std::vector<std::string>& captures, const std::string& out_dir,
               const std::string& format, const std::string& start_time, bool verbose) {
    const bool netcdf = format == "netcdf";
    // Refused once, before any file is read.
    if (netcdf && !start_time.empty()) parse_start_time(start_time);
    int failures = 0;
    if (!out_dir.empty()) fs::create_directories(out_dir);
    for (const std::string& capture : captures) {
        try {
            HYP_Data data(std::make_unique<stderr_helper>(verbose));
            progress_bar bar(fs::path(capture).filename().string(), fs::exists(capture) ? fs::file_size(capture) : 0);
            fs::path out = fs::path(capture).replace_extension(netcdf ? ".nc" : ".dat");
            if (!out_dir.empty()) out = fs::path(out_dir) / out.filename();
            const auto show = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
            if (netcdf) {
                const auto reader = import_raw_capture(device_file, capture, data, show);
                write_netcdf_file(data, out.string(), false, start_time, device_file, capture);
                std::cout << capture << ": " << data.records.size() << " records, " << reader->lost_count
                          << " lost -> " << out.string() << '\n';
            } else {
                // Streamed: a day's capture needs no more memory than a minute's.
                const streamed_capture decoded = decode_raw_capture_to_text(device_file, capture, out.string(), data, show);
                std::cout << capture << ": " << decoded.records << " records, " << decoded.reader->lost_count
                          << " lost -> " << out.string() << '\n';
            }
        } catch (const failure& f) {
            failures += report(capture, f.what());
        }
    }
    return failures ? 1 : 0;
}

int run_process(const process_options& options, bool verbose) {
    const std::string stamp = time_stamp();
    const bool netcdf = options.format == "netcdf";
    if (netcdf && !options.start_time.empty()) parse_start_time(options.start_time);
    const bool into_folder = options.inputs.size() > 1;
    if (into_folder && !options.output.empty()) fs::create_directories(options.output);
    int failures = 0;
    for (const std::string& input : options.inputs) {
        try {
            HYP_Data data(std::make_unique<stderr_helper>(verbose));
            std::string out = proposed_processed_name(input, stamp, netcdf ? ".nc" : ".dat");
            if (!options.output.empty())
                out = into_folder ? (fs::path(options.output) / fs::path(out).filename()).string() : options.output;
            if (can_stream(options)) {
                const std::size_t records = process_streamed(options, input, data, out);
                std::cout << input << ": " << records << " records -> " << out << '\n';
                continue;
            }
            const std::optional<lag_estimate> lag = apply_process_options(options, input, data);
            if (data.records.empty()) throw failure(no_records_text);
            if (netcdf)
                write_netcdf_file(data, out, true, options.start_time);
            else
                write_corrected(data, out);
            std::cout << input << ": " << data.records.size() << " records -> " << out;
            if (lag) std::cout << " (" << lag_report(*lag) << ')';
            std::cout << '\n';
        } catch (const failure& f) {
            failures += report(input, f.what());
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "brinmar-process: Brinmar's post-processing without a window.\n"
        "Decodes raw captures, corrects data files (temperature, salinity, water\n"
        "blank, scattering, CTD merge) and makes water calibrations and device\n"
        "files from clean-water records. Many files can be given in one call.\n"
        "Errors name the file and go to standard error; the exit status is 1\n"
        "when any file failed."};
    app.require_subcommand(1);
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Also show notices such as skipped data lines");

    auto* decode = app.add_subcommand("decode", "Decode raw captures (.bin) into instrument text files (.dat)");
    std::string dev;
    std::vector<std::string> captures;
    std::string decode_out;
    decode->add_option("--dev", dev, "The meter's device file (.dev)")->required()->check(CLI::ExistingFile);
    decode->add_option("captures", captures, "Raw capture files")->required();
    decode->add_option("-o,--out", decode_out, "Folder for the .dat (.nc) files (default: beside each capture)");
    std::string decode_format = "text";
    std::string decode_start;
    add_output_format_options(*decode, decode_format, decode_start);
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

    CLI11_PARSE(app, argc, argv);

    try {
        if (*decode) return run_decode(dev, captures, decode_out, decode_format, decode_start, verbose);
        if (*process) return run_process(options, verbose);
        if (*particulate) {
            static bool verbose_notices = false;
            verbose_notices = verbose;
            return run_particulate(particulate_opts, [] { return std::unique_ptr<GenHelper>(std::make_unique<stderr_helper>(verbose_notices)); });
        }
        if (*water) return run_calibration(water_options, true, std::make_unique<stderr_helper>(verbose));
        return run_calibration(devfile_options, false, std::make_unique<stderr_helper>(verbose));
    } catch (const failure& f) {
        return report("brinmar-process", f.what());
    } catch (const std::exception& e) {
        return report("brinmar-process", e.what());
    }
}
