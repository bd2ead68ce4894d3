// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-sim: a simulated a/c meter on a pseudo-terminal, a serial port or a
// capture file, for demos, tests and benchmarks.

#include <CLI/CLI.hpp>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "sim/capture_file_sink.h"
#include "sim/help_text.h"
#include "sim/meter_clock.h"
#include "sim/meter_generator.h"
#include "sim/pty_sink.h"
#include "sim/serial_port_sink.h"
#include "sim/transmitter.h"
#include "sim/truth_file.h"

namespace {

// Set from the signal handler; the only state the handler may touch.
volatile std::sig_atomic_t stop_signal = 0;

// Only sets the flag; the send loop sees it through the give-up lambda passed to transmit at the
// end of run.
extern "C" void on_stop_signal(int) { stop_signal = 1; }

// SIGINT and SIGTERM only set the flag, so sending stops through the give-up check and run still
// returns 0, the exit status the help promises for them.
void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns at once.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A capture written into a closed pipe fails with a message instead.
    std::signal(SIGPIPE, SIG_IGN);
}

// Values as parsed; an empty optional means the option was not given, and run checks the
// combinations the parser does not.
struct command_line {
    std::string dev_path;
    bool pty = false;
    std::string port_path, out_path, truth_path;
    std::optional<double> rate;
    std::optional<std::uint64_t> count;
    std::optional<double> seconds;
    std::uint64_t seed = 1;
    std::uint32_t clock_start_ms = 0;
    brinmar::fault_plan faults;
    std::optional<double> silence_after, close_after;
};

// Any parse failure is rethrown with the path in front, so the message names the file.
brinmar::devfile load_device_file(const std::string& path) {
    brinmar::devfile dev;
    try {
        dev.parse(path);
    } catch (const brinmar::failure& e) {
        throw brinmar::failure("The device file " + path + " cannot be used: " + e.what());
    }
    return dev;
}

int run(const command_line& line) {
    // For example --pty together with --out counts 2 and is refused, as is no output at all.
    const int outputs = int{line.pty} + int{!line.port_path.empty()} + int{!line.out_path.empty()};
    if (outputs != 1) throw brinmar::failure("Choose exactly one output: --pty, --port PATH or --out FILE.bin.");
    const bool to_file = !line.out_path.empty();
    // These checks run before the device file is read, so a bad combination is reported without
    // touching it.
    if (to_file && !line.count && !line.seconds)
        throw brinmar::failure("A capture file needs --count or --seconds; otherwise it would never end.");
    if (to_file && (line.silence_after || line.close_after))
        throw brinmar::failure("--silence-after and --close-after need a line (--pty or --port), not a capture file.");

    const brinmar::devfile dev = load_device_file(line.dev_path);
    const bool flt = dev.model == 1;

    brinmar::meter_settings settings;
    settings.rate = line.rate.value_or(flt ? brinmar::flt_default_rate : brinmar::hyp_default_rate);
    settings.seed = line.seed;
    settings.clock_start_ms = line.clock_start_ms;
    settings.faults = line.faults;
    const auto meter = brinmar::make_meter_generator(dev, settings);

    brinmar::transmission_plan plan;
    std::optional<std::uint64_t> records = line.count;
    // --seconds excludes --count, so this never overrides a given count; a clock starting at 0
    // suffices since only the number of records matters.
    if (line.seconds) records = brinmar::meter_clock(settings.rate, 0).records_within(*line.seconds);
    if (records) {
        const auto per_chunk = static_cast<std::uint64_t>(meter->records_per_chunk());
        // Rounding up to whole chunks: 25 records on the nine-channel meter, ten per frame, give 3
        // frames.
        plan.chunks = (*records + per_chunk - 1) / per_chunk;
    }
    plan.silence_after = line.silence_after;
    plan.close_after = line.close_after;

    std::unique_ptr<brinmar::truth_file> truth;
    // Opened before the sink, so a bad truth path fails before a pseudo-terminal path is printed
    // or a port opened.
    if (!line.truth_path.empty())
        truth = std::make_unique<brinmar::truth_file>(line.truth_path, brinmar::truth_comment(dev, settings));

    std::unique_ptr<brinmar::byte_sink> sink;
    if (line.pty) {
        auto pty = std::make_unique<brinmar::pty_sink>();
        // endl flushes, so a script reading standard output gets the path before sending starts.
        std::cout << pty->slave_path() << std::endl;
        sink = std::move(pty);
    } else if (!line.port_path.empty()) {
        sink = std::make_unique<brinmar::serial_port_sink>(line.port_path, dev.baud_rate);
        // Ten bits a byte on the wire with 8N1; a nine-channel frame of 637
        // bytes carries ten records.
        const double record_bytes = flt ? 637.0 / 10 : 35.0 + 8.0 * static_cast<double>(dev.a_wl.size());
        const double carried = dev.baud_rate / 10.0 / record_bytes;
        if (settings.rate > carried)
            std::cerr << "brinmar-sim: note: at " << dev.baud_rate << " baud the port carries about "
                      << static_cast<int>(carried) << " records/s; the records queue and arrive late (their time "
                      << "stamps stay at the meter's rate).\n";
    } else {
        sink = std::make_unique<brinmar::capture_file_sink>(line.out_path);
    }

    // run returns 0 once transmit returns; failures reach main as exceptions.
    brinmar::transmit(*meter, *sink, truth.get(), plan, [] { return stop_signal != 0; });
    return 0;
}

// CLI11 lays out options one long line each; the help is written by hand.
class sim_help : public CLI::Formatter {
public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return std::string(brinmar::sim_help_text);
    }
};

// Checks of option values, with messages for people rather than CLI11's
// numeric ranges.
CLI::Validator number_check(const char* message, bool (*fits)(double)) {
    // The lambda returns an empty string to accept and the message to reject.
    return CLI::Validator(
        [message, fits](std::string& text) {
            double value = 0;
            std::size_t used = 0;
            try {
                value = std::stod(text, &used);
            } catch (const std::exception&) {
                return std::string(message);
            }
            // Trailing text is refused: "5x" parses as 5 with only 1 of 2 characters used, so it
            // fails.
            return used == text.size() && fits(value) ? std::string() : std::string(message);
        },
        "");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"A simulated a/c meter", "brinmar-sim"};
    app.formatter(std::make_shared<sim_help>());

    // For example 3 passes while 2.5 and 0 fail.
    const auto whole_positive = number_check("must be a whole number, 1 or more",
                                             [](double v) { return v >= 1 && v == std::floor(v); });
    // isfinite also turns away "inf" and "nan", which stod accepts.
    const auto positive = number_check("must be a number above 0", [](double v) { return v > 0 && std::isfinite(v); });
    const auto seconds_or_zero =
        number_check("must be a number of seconds, 0 or more", [](double v) { return v >= 0 && std::isfinite(v); });

    command_line line;
    app.add_option("--dev", line.dev_path)->required();
    app.add_flag("--pty", line.pty);
    app.add_option("--port", line.port_path);
    app.add_option("--out", line.out_path);
    app.add_option("--rate", line.rate)->check(positive);
    auto* count = app.add_option("--count", line.count)->check(whole_positive);
    // Only one of the two may be given, so run never has to choose between them.
    app.add_option("--seconds", line.seconds)->check(positive)->excludes(count);
    app.add_option("--seed", line.seed);
    app.add_option("--clock-start-ms", line.clock_start_ms);
    app.add_option("--truth", line.truth_path);
    app.add_option("--bad-checksum-every", line.faults.bad_checksum_every)->check(whole_positive);
    app.add_option("--bad-pad-every", line.faults.bad_pad_every)->check(whole_positive);
    app.add_option("--garbage-every", line.faults.garbage_every)->check(whole_positive);
    app.add_option("--cut-every", line.faults.cut_every)->check(whole_positive);
    app.add_flag("--wrong-serial", line.faults.wrong_serial);
    app.add_flag("--wrong-channels", line.faults.wrong_channels);
    // Zero is allowed for these two, unlike the other numeric options.
    app.add_option("--silence-after", line.silence_after)->check(seconds_or_zero);
    app.add_option("--close-after", line.close_after)->check(seconds_or_zero);

    brinmar::tools::add_version_flag(app, "brinmar-sim");
    // A status comes back when parsing has already settled the exit, such as after --help;
    // otherwise the program goes on.
    if (const auto status = brinmar::tools::parse_command_line(app, argc, argv)) return *status;

    install_signal_handlers();
    try {
        // Only brinmar::failure becomes exit status 1, with its message on standard error.
        return run(line);
    } catch (const brinmar::failure& e) {
        std::cerr << "brinmar-sim: " << e.what() << '\n';
        return 1;
    }
}
