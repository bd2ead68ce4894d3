// Cost of the corrections on a day-sized data set: 100,000 records of 83
// channels with temperature, salinity, water and scattering corrections on.
//
//   build/release/bench/corrections_bench

#include <benchmark/benchmark.h>

#include <random>

#include "data/data_set.h"

namespace brinmar {
namespace {

constexpr int records = 100'000;
constexpr int channels = 83;

HYP_Data& data_set() {
    static HYP_Data d = [] {
        HYP_Data d;
        d.kind = HYP_Data::hyp_kind;
        for (int k = 0; k < channels; ++k) {
            d.a_wl.push_back(400.6 + 4.3 * k);
            d.c_wl.push_back(400.0 + 4.3 * k);
            d.water_a.push_back(0.001 * k);
            d.water_c.push_back(0.002 * k);
        }
        d.assign_ts_coefficients();
        d.set_scat_ref(715);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int i = 0; i < records; ++i) {
            hyp_data r{250.0 * i, {}, {}};
            for (int k = 0; k < channels; ++k) {
                r.a.push_back(0.3 + noise(random));
                r.c.push_back(0.9 + noise(random));
            }
            d.records.push_back(std::move(r));
        }
        d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
        d.scat_method = 2;
        d.factory_temp = 20.6;
        d.const_temp = 12.0;
        d.const_saln = 34.0;
        d.water_temp = 19.0;
        return d;
    }();
    return d;
}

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
