// SPDX-License-Identifier: GPL-3.0-or-later
// A data file and the choices a user makes after opening it, through every
// processing step and every writer: the steps either refuse with the one
// failure type or give files that exist, whatever the file and the choices.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "data/data_set.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "instrument/failure.h"

namespace brinmar::fuzz {

namespace {

// Removed however the writers end.
class output_paths {
public:
    // Each call adds a path in the temporary directory named by `kind` and the process id, and the
    // destructor removes every one, including a half-written file left by a writer that threw;
    // each kind is asked for once per run, so no two writers share a file.
    std::string path(const char* kind) {
        paths_.push_back((std::filesystem::temp_directory_path() /
                          ("brinmar-fuzz-out-" + std::string(kind) + "-" + std::to_string(::getpid())))
                             .string());
        return paths_.back();
    }
    ~output_paths() {
        for (const std::string& p : paths_) std::remove(p.c_str());
    }

private:
    std::vector<std::string> paths_;
};

}  // namespace

int processing(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t option_bytes = 4;
    // Inputs too short to hold the four choice bytes are skipped before anything is written to
    // disk.
    if (size < option_bytes) return 0;
    const std::uint8_t corrections = data[0], method = data[1], binning = data[2], writers = data[3];
    const input_file file("processing", data + option_bytes, size - option_bytes);
    HYP_Data d;
    try {
        d.load_file(file.path(), false);
    } catch (const failure&) {
        return 0;
    }
    // With no records, `last` below would be computed from `size() - 1` on an empty vector, so the
    // run stops here.
    if (d.records.empty()) return 0;

    d.do_temp = corrections & 1;
    d.do_saln = corrections & 2;
    d.temp_source = d.saln_source = 1;
    d.const_temp = (corrections & 4) ? -5.0 : 21.0;
    d.const_saln = (corrections & 8) ? 0.0 : 35.0;
    d.do_residual = corrections & 16;
    d.do_flags = corrections & 32;
    d.flags_exclude = corrections & 64;
    d.scat_skip_negative = corrections & 128;
    // The method byte modulo 5 picks the scattering method, and 0 turns the step off. For example,
    // byte 55 gives 55 % 5 = 0 (off), and 55 >> 4 = 3 moves the reference to 650 + 60 = 710.
    d.do_scat = method % 5 != 0;
    d.scat_method = method % 5;
    d.scat_label_baseline = d.scat_method == 1;
    d.do_bin = binning & 1;
    d.binning.by_time = binning & 2;
    // `binning >> 2` spans 0 to 63, so there are 1 to 8 points or 0.25 to 16 seconds. For example,
    // byte 13 turns binning on, bins by points (bit 1 is clear) and gives 13 >> 2 = 3, so 4 points
    // or 1.0 second.
    d.binning.points = 1 + (binning >> 2) % 8;
    d.binning.seconds = 0.25 * (1 + (binning >> 2));
    d.binning.statistic = (binning & 128) ? bin_statistic::median : bin_statistic::mean;

    output_paths out;
    const int last = static_cast<int>(d.records.size() - 1);
    // These are the first and last records; a single record gives {0, 0}.
    const std::vector<int> lines = {0, last};
    // Only `failure` is swallowed, so any other exception from a step ends the run and the fuzzer
    // keeps the input.
    const auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const failure&) {
        }
    };
    attempt([&] { d.set_scat_ref(650.0 + 20.0 * (method >> 4)); });
    if (writers & 1) attempt([&] { d.save_processed(out.path("processed"), true, writers & 2); });
    if (writers & 4) attempt([&] { d.write_water_file(out.path("water"), lines, 20.0); });
    if (writers & 8) attempt([&] { d.write_device_file(out.path("dev"), lines); });
    if (writers & 16) attempt([&] { d.write_raw_text(out.path("raw")); });
    if (writers & 32) attempt([&] { d.write_selected(out.path("selected"), lines); });
    if (writers & 64) {
        d.switching_from_steps.min_duration_ms = 1000.0;
        attempt([&] { d.write_particulate(out.path("particulate")); });
    }
    if (writers & 128) attempt([&] { (void)d.record_flags(); });
    return 0;
}

}  // namespace brinmar::fuzz
