// SPDX-License-Identifier: GPL-3.0-or-later
// A day's data file through the post-processing tab's work, without a window:
// opening it, one correction change as the built-in views then read the data
// set (the time and depth views' a and c series, the spectrum view's record),
// and Save (a corrected copy of every record, then the processed file), twice.
// Prints the time of each step and the process's peak memory after it.
//
//   brinmar-sim --dev examples/hyp_example.dev --out day.bin --count 345600
//   brinmar-process decode --dev examples/hyp_example.dev day.bin
//   nice -n 19 build/rel/bench/post_processing_day day.dat

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>

#include "data/data_set.h"
#include "bench_command_line.h"

namespace {

using namespace brinmar;
using clock_type = std::chrono::steady_clock;

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

template <class F>
void step(const char* name, F&& work) {
    const auto start = clock_type::now();
    work();
    const std::chrono::duration<double> took = clock_type::now() - start;
    std::printf("%-58s %8.3f s   peak %7.1f MiB\n", name, took.count(), peak_mib());
}

// What the views read after a correction changes.
double views_read(const HYP_Data& d) {
    double sum = 0.0;
    for (int view = 0; view < 2; ++view) {  // time and depth
        for (const bool is_a : {true, false})
            for (const double v : d.corrected_series(40, is_a)) sum += v;
    }
    return sum + d.correct_one_line(static_cast<int>(d.records.size() / 2)).a[40];
}

// What the tab's Save does.
void save(HYP_Data& d, const std::string& path) { d.save_processed(path, true, false); }

}  // namespace

int main(int argc, char** argv) {
    if (brinmar::bench::answered_help(argc, argv,
                                      "usage: post_processing_day DATA_FILE\n"
                                      "A data file opened, corrected and saved as the post-processing tab does, timed.\n"))
        return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: post_processing_day DATA_FILE\n");
        return 2;
    }
    const std::string input = argv[1];
    const std::filesystem::path folder = brinmar::bench::fresh_temporary_folder("brinmar_post_processing_day");
    const std::string output = (folder / "out.dat").string();
    HYP_Data d;
    step("open the data file", [&] { d.load_file(input, false); });
    std::printf("%zu records of %zu channels\n", d.records.size(), d.a_wl.size());
    double seen = 0.0;
    step("temperature correction on: what the views read", [&] {
        d.do_temp = true;
        d.const_temp = 14.0;
        seen += views_read(d);
    });
    step("scattering correction on: what the views read", [&] {
        d.do_scat = true;
        d.scat_method = 2;
        seen += views_read(d);
    });
    step("save", [&] { save(d, output); });
    step("save again", [&] { save(d, output); });
    std::filesystem::remove_all(folder);
    std::printf("(%g)\n", seen);
    return 0;
}
