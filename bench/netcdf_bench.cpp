// SPDX-License-Identifier: GPL-3.0-or-later
// A day's NetCDF file against the processed text file of the same data set:
// 100,000 records of 83 channels, temperature, salinity, water and
// scattering corrections on, written both ways in one run. The counter
// file_MB is the size of the file written; the ratio of the times and of the
// sizes is the figure to read, not either alone.
//
//   build/release/bench/netcdf_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/data_set.h"
#include "data/netcdf/netcdf_writer.h"
#include "day_data_set.h"

namespace brinmar {
namespace {

std::string temp_path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void report_file(benchmark::State& state, const std::string& path) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["records/s"] = benchmark::Counter(bench::records, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteProcessedText(benchmark::State& state) {
    HYP_Data& d = bench::day_data_set();
    const std::string path = temp_path("brinmar_netcdf_bench.dat");
    for (auto _ : state) d.write_processed(path, true, false);
    report_file(state, path);
}
BENCHMARK(BM_WriteProcessedText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arguments are the deflate level (0: none), the shuffle filter, the
// records per chunk (0: Brinmar's choice) and --float32; 1 with shuffle and
// Brinmar's chunks is what Brinmar writes.
void BM_WriteNetcdf(benchmark::State& state) {
    const HYP_Data& d = bench::day_data_set();
    const std::string path = temp_path("brinmar_netcdf_bench.nc");
    netcdf_options options;
    options.start = acquisition_start{0, std::nullopt, "the bench's"};
    options.float32 = state.range(3) != 0;
    options.deflate_level = static_cast<int>(state.range(0));
    options.shuffle = state.range(1) != 0;
    if (state.range(2) > 0) options.chunk_records = static_cast<std::size_t>(state.range(2));
    for (auto _ : state) write_netcdf(d, path, options);
    report_file(state, path);
}
BENCHMARK(BM_WriteNetcdf)
    ->Args({1, 1, 0, 0})
    ->Args({1, 1, 1024, 0})
    ->Args({1, 0, 0, 0})
    ->Args({0, 0, 0, 0})
    ->Args({1, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace brinmar

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(brinmar::temp_path("brinmar_netcdf_bench.dat"), ignored);
    std::filesystem::remove(brinmar::temp_path("brinmar_netcdf_bench.nc"), ignored);
    return 0;
}
