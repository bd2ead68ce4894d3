// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the corrections on a day-sized data set: 100,000 records of 83
// channels with temperature, salinity, water and scattering corrections on.
//
//   build/release/bench/corrections_bench

#include <benchmark/benchmark.h>


#include "data/data_set.h"
#include "day_data_set.h"

namespace brinmar {
namespace {

using bench::channels;
using bench::records;

HYP_Data& data_set() { return bench::day_data_set(); }

void BM_CorrectedSeries(benchmark::State& state) {
    HYP_Data& d = data_set();
    d.do_scat = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(d.corrected_series(40, true));
    d.do_scat = true;
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CorrectedSeries)->ArgName("scattering")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CorrectOneLine(benchmark::State& state) {
    const HYP_Data& d = data_set();
    for (auto _ : state)
        for (int i = 0; i < records; ++i) benchmark::DoNotOptimize(d.correct_one_line(i));
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CorrectOneLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brinmar

BENCHMARK_MAIN();
