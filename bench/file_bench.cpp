// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the processed save of a day-sized data set: 100,000 records of 83
// channels with temperature, salinity, water and scattering corrections on,
// against the floor of formatting the same corrected numbers into memory, and
// the cost of loading the file back.
//
//   build/release/bench/file_bench

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/data_set.h"
#include "day_data_set.h"

namespace brinmar {
namespace {

using bench::channels;
using bench::records;

// Every benchmark here shares one static day data set, built on the first call, so its setup cost
// falls outside the timed loops.
HYP_Data& data_set() { return bench::day_data_set(); }

// The write benchmark, the load benchmark and main's cleanup all use this one fixed file name in
// the temporary folder.
std::string processed_path() {
    return (std::filesystem::temp_directory_path() / "brinmar_file_bench_processed.txt").string();
}

void BM_WriteProcessed(benchmark::State& state) {
    HYP_Data& d = data_set();
    const std::string path = processed_path();
    // Each iteration rewrites the same file in full.
    for (auto _ : state) d.write_processed(path, true, false);
    // The file size is read after the loop, from the last write; this relies on the loop having
    // run at least once.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteProcessed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same corrected numbers, already computed, formatted as the
// data lines are into a buffer that is reused.
void BM_FormatFloor(benchmark::State& state) {
    const HYP_Data& d = data_set();
    std::vector<double> values;  // per record: time, c, a
    // For 100,000 records of 83 channels that is 100,000 × 167 = 16.7 million doubles.
    values.reserve(static_cast<std::size_t>(records) * (1 + 2 * channels));
    for (int i = 0; i < records; ++i) {
        const hyp_data r = d.correct_one_line(i);
        values.push_back(r.time);
        values.insert(values.end(), r.c.begin(), r.c.end());
        values.insert(values.end(), r.a.begin(), r.a.end());
    }
    constexpr std::size_t per_line = 1 + 2 * channels;
    // Each of the 167 values gets 32 chars of room, including its tab, so 5,344 chars hold any
    // line at 10 significant digits.
    std::vector<char> buffer(per_line * 32);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t line = 0; line < static_cast<std::size_t>(records); ++line) {
            char* out = buffer.data();
            for (std::size_t k = 0; k < per_line; ++k) {
                out = std::to_chars(out, buffer.data() + buffer.size(), values[line * per_line + k],
                                    std::chars_format::general, 10)
                          .ptr;
                *out++ = '\t';
            }
            *out++ = '\n';
            bytes += out - buffer.data();
            // The buffer is never read, so these two calls keep the compiler from dropping the
            // formatting.
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormatFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadProcessed(benchmark::State& state) {
    const std::string path = processed_path();
    // Written once, untimed, so that the loop only loads. Each iteration loads into a fresh data
    // set, so records never pile up across iterations.
    data_set().write_processed(path, true, false);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t loaded = 0;
    for (auto _ : state) {
        HYP_Data d;
        d.load_file(path, false);
        loaded = d.records.size();
        benchmark::DoNotOptimize(loaded);
    }
    // A short load would make the records/s counter report records that were never read.
    if (loaded != static_cast<std::size_t>(records)) state.SkipWithError("load_file did not read every record");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadProcessed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brinmar

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown options end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error is ignored so that a missing file, for example when both file benchmarks were
    // filtered out, does not fail the run.
    std::filesystem::remove(brinmar::processed_path(), ignored);
    return 0;
}
