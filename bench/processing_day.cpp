// SPDX-License-Identifier: GPL-3.0-or-later
// A day of records through the processing beyond the standard corrections:
// the residual temperature fit, the CTD lag search and binning. Prints the
// time of each step and the process's peak memory after it.
//
//   nice -n 19 build/release/bench/processing_day [records]
//
// 345,600 records (a day at 4 Hz) of 83 channels by default.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/binning.h"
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

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall-clock time, and the processor time the step took: on a shared
// machine the second is the one to compare.
template <class F>
void step(const char* name, F&& work) {
    const auto start = clock_type::now();
    const double cpu_start = cpu_seconds();
    work();
    const std::chrono::duration<double> took = clock_type::now() - start;
    std::printf("%-52s %8.3f s (cpu %7.3f s)   peak %7.1f MiB\n", name, took.count(), cpu_seconds() - cpu_start,
                peak_mib());
    std::fflush(stdout);
}

// Slowly varying water temperature, so that the lag search has something to find.
double water_temperature(double t_ms) {
    return 12.0 + 1.5 * std::sin(t_ms / 3.6e6) + 0.4 * std::sin(t_ms / 2.1e5) + 0.1 * std::sin(t_ms / 1.7e4);
}

}  // namespace

int main(int argc, char** argv) {
    if (brinmar::bench::answered_help(argc, argv,
                                      "usage: processing_day [RECORDS]\n"
                                      "A day of records (345600 by default) through the residual fit, the CTD lag\n"
                                      "search and binning, with the time and peak memory of each step.\n"))
        return 0;
    const int records = argc > 1 ? std::atoi(argv[1]) : 345'600;
    constexpr int channels = 83;
    constexpr double lag_ms = 4250.0;
    HYP_Data d;
    step("build the data set", [&] {
        d.kind = HYP_Data::hyp_kind;
        d.data_file = "day.dat";
        for (int k = 0; k < channels; ++k) {
            d.a_wl.push_back(400.6 + 4.3 * k);
            d.c_wl.push_back(400.0 + 4.3 * k);
        }
        d.num_wl = channels;
        d.assign_ts_coefficients();
        d.set_scat_ref(715);
        d.factory_temp = 20.0;
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.002);
        for (int i = 0; i < records; ++i) {
            const double t = 250.0 * i;
            const double temperature = water_temperature(t + lag_ms);
            hyp_data r{t, {}, {}};
            r.a.reserve(channels);
            r.c.reserve(channels);
            for (int k = 0; k < channels; ++k) {
                const double wl = d.a_wl[static_cast<std::size_t>(k)];
                const double a_p = wl < 705.0 ? 0.3 * std::exp(-0.012 * (wl - 400.0)) : 0.0;
                const double b_p = 0.8 * std::pow(550.0 / wl, 0.7);
                const double warm = temperature - d.factory_temp + 0.3;  // 0.3 degrees left after the correction
                r.a.push_back(a_p + 0.14 * b_p + d.tsc_a[static_cast<std::size_t>(k)].temp_coef_a * warm + noise(random));
                r.c.push_back(a_p + b_p + d.tsc_c[static_cast<std::size_t>(k)].temp_coef_c * warm + noise(random));
            }
            d.records.push_back(std::move(r));
            d.onboard_per_line.rows.push_back({t, 0.0, 0.0, temperature + noise(random)});
        }
        for (double t = -60000; t < 250.0 * records + 60000; t += 1000)  // a CTD at 1 Hz
            d.ctd_file.rows.push_back({t, 5.0, 34.0, water_temperature(t)});
        d.ctd_loaded = true;
    });

    std::vector<double> delta_t;
    d.do_temp = true;
    d.temp_source = 3;  // the onboard temperature: what is left is the 0.3 degrees the fit is after
    d.do_residual = true;
    step("residual temperature fit, every record", [&] { delta_t = d.residual_temperatures(); });
    double mean = 0;
    std::size_t fitted = 0;
    for (double x : delta_t)
        if (std::isfinite(x)) {
            mean += x;
            ++fitted;
        }
    std::printf("    mean dT %.4f C (truth 0.3) over the %zu of %zu records fitted\n",
                mean / static_cast<double>(fitted), fitted, delta_t.size());

    lag_estimate lag;
    step("CTD lag search, +-30 s in 250 ms steps", [&] {
        lag = d.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, lag_settings{});
    });
    std::printf("    lag %.0f ms (truth %.0f), correlation %.4f\n", lag.lag_ms, lag_ms, lag.correlation);
    d.ctd_lag_ms = lag.lag_ms;
    step("CTD merge with the lag", [&] { d.merge_ctd(); });
    d.temp_source = 2;

    step("binning 166 stored columns by 60 s, mean", [&] {
        std::vector<double> times, column(d.records.size());
        for (const hyp_data& r : d.records) times.push_back(r.time);
        const std::vector<bin_range> bins = bins_by_time(times, 60.0);
        for (int k = 0; k < channels; ++k)
            for (const bool is_a : {true, false}) {
                for (std::size_t i = 0; i < d.records.size(); ++i)
                    column[i] = (is_a ? d.records[i].a : d.records[i].c)[static_cast<std::size_t>(k)];
                const std::vector<bin_value> binned = bin_column(column, bins, bin_statistic::mean);
                if (binned.empty()) std::abort();
            }
    });

    std::vector<std::uint8_t> flags;
    d.temp_bins = {0.0, 10.0, 20.0, 30.0};
    d.record_checks.assign(d.records.size(), decoder_check{22.5f, 0});
    step("quality flags, every test of every stored value", [&] { flags = d.record_flags(); });
    std::size_t flagged = 0;
    for (const std::uint8_t f : flags) flagged += f != flag_pass;
    std::printf("    %zu records flagged\n", flagged);

    const std::filesystem::path folder = brinmar::bench::fresh_temporary_folder("brinmar_processing_day");
    const std::string path = (folder / "processed.dat").string();
    d.do_bin = true;
    d.binning.by_time = true;
    d.binning.seconds = 60;
    step("processed file: residual fit, CTD, 60 s median bins", [&] {
        d.binning.statistic = bin_statistic::median;
        d.write_processed(path, true, false);
    });
    std::printf("    %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    std::filesystem::remove_all(folder);
    return 0;
}
