// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding and calibration speed of the continuous-spectrum reader on a
// 100 MB stream of 83-channel records, against the floor set by the
// arithmetic every record needs (2N logarithms and 2N compensation
// interpolations); the same for the nine-channel reader on a 100 MB stream
// of its frames (18 logarithms and 18 interpolations per record).
//
//   build/release/bench/decode_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <tuple>

#include "instrument/flt_reader.h"
#include "instrument/flt_temperatures.h"
#include "instrument/frame_encoder.h"
#include "instrument/hyp_reader.h"
#include "instrument/hyp_temperatures.h"
#include "instrument/record_encoder.h"

namespace brinmar {
namespace {

constexpr int channels = 83;
constexpr std::size_t stream_bytes = 100'000'000;

// A thousand or so distinct records or frames, repeated to 100 MB.
std::vector<std::uint8_t> repeated_to_stream_size(const std::vector<std::uint8_t>& distinct) {
    std::vector<std::uint8_t> out;
    out.reserve(stream_bytes + distinct.size());
    while (out.size() < stream_bytes) out.insert(out.end(), distinct.begin(), distinct.end());
    out.resize(stream_bytes);
    return out;
}

// Feeds the whole stream to a fresh reader per iteration, in chunks of
// state.range(0) bytes (0: all at once, as the raw capture import does).
// With state.range(1) the received bytes go to a spool file as the program
// keeps them during acquisition; without, they are only counted, as for the
// import, whose bytes are a file already. The spool costs a system call per
// chunk, which on a virtual machine comes to more than half the time of
// decoding that chunk: the decoder's own speed is measured without it, the
// program's with it.
template <typename Reader>
void decode_stream(benchmark::State& state, const std::vector<std::uint8_t>& bytes, const devfile& dev) {
    const std::size_t chunk = state.range(0) ? static_cast<std::size_t>(state.range(0)) : bytes.size();
    const std::string spool = (std::filesystem::temp_directory_path() /
                               ("decode_bench_spool_" + std::to_string(state.range(0)) + ".bin")).string();
    std::size_t records = 0;
    for (auto _ : state) {
        auto reader = std::make_unique<Reader>();
        reader->dev = dev;
        if (state.range(1))
            reader->rx_bytes.keep_in_file(spool);
        else
            reader->rx_bytes.keep_count_only();
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            reader->feed(bytes.data() + at, std::min(chunk, bytes.size() - at));
        records = reader->records.size();
        benchmark::DoNotOptimize(reader->records.back().a.data());
        // Letting go of a day of records is not decoding.
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(spool);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

devfile calibration() {
    devfile dev;
    dev.serial = 477;
    dev.path_length = 0.25;
    dev.num_tempbins = 4;
    dev.temp_bins = {5.0, 12.0, 19.0, 26.0};
    for (int k = 0; k < channels; ++k) {
        dev.c_wl.push_back(400.0 + 4.3 * k);
        dev.a_wl.push_back(400.6 + 4.3 * k);
        dev.c_offsets.push_back(0.2 + 0.002 * k);
        dev.a_offsets.push_back(0.1 + 0.002 * k);
        for (int j = 0; j < 4; ++j) dev.temp_adjustments_c.push_back(0.001 * j + 0.00001 * k);
        for (int j = 0; j < 4; ++j) dev.temp_adjustments_a.push_back(0.002 * j + 0.00001 * k);
    }
    return dev;
}

const std::vector<std::uint8_t>& stream() {
    static const std::vector<std::uint8_t> bytes = [] {
        const devfile dev = calibration();
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        // A thousand distinct records, repeated to 100 MB.
        std::vector<std::uint8_t> distinct;
        for (int i = 0; i < 1000; ++i) {
            hyp_record_values v;
            v.internal_temp = 10.0 + 0.01 * i;
            v.time_stamp = 250u * i;
            for (int k = 0; k < channels; ++k) {
                v.a.push_back(0.5 * std::exp(-0.01 * k) + noise(random));
                v.c.push_back(v.a.back() + 0.8 + noise(random));
            }
            const auto r = encode_hyp_record(dev, v);
            distinct.insert(distinct.end(), r.begin(), r.end());
        }
        return repeated_to_stream_size(distinct);
    }();
    return bytes;
}

void BM_DecodeAndConvert(benchmark::State& state) {
    // Live acquisition hands the decoder 2048-byte chunks.
    decode_stream<hyp_reader>(state, stream(), calibration());
}
BENCHMARK(BM_DecodeAndConvert)->ArgNames({"chunk", "spool"})->Args({2048, 0})->Args({0, 0})->Args({2048, 1})->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same counts, already unpacked: only the logarithms, the internal
// temperature and the bin interpolation that every record needs.
void BM_ArithmeticFloor(benchmark::State& state) {
    const auto& bytes = stream();
    const devfile dev = calibration();
    const std::size_t size = hyp_record_size(channels);
    const std::size_t count = bytes.size() / size;
    std::vector<std::uint16_t> counts(count * channels * 4);
    std::vector<std::uint16_t> int_temp(count);
    for (std::size_t r = 0; r < count; ++r) {
        const std::uint8_t* p = bytes.data() + r * size;
        int_temp[r] = static_cast<std::uint16_t>(p[20] << 8 | p[21]);
        for (std::size_t i = 0; i < channels * 4; ++i)
            counts[r * channels * 4 + i] = static_cast<std::uint16_t>(p[32 + 2 * i] << 8 | p[33 + 2 * i]);
    }
    const std::vector<double> bins(dev.temp_bins.begin(), dev.temp_bins.end());
    const std::vector<double> adj_c(dev.temp_adjustments_c.begin(), dev.temp_adjustments_c.end());
    const std::vector<double> adj_a(dev.temp_adjustments_a.begin(), dev.temp_adjustments_a.end());
    std::vector<double> a(channels), c(channels);
    const double path = dev.path_length;
    const std::size_t n_bins = bins.size();

    for (auto _ : state) {
        for (std::size_t r = 0; r < count; ++r) {
            const double t = hyp_internal_temperature(int_temp[r]);
            std::size_t j = 0;
            while (j + 2 < n_bins && bins[j + 1] < t) ++j;
            const double w = std::clamp((t - bins[j]) / (bins[j + 1] - bins[j]), 0.0, 1.0);
            const std::uint16_t* q = counts.data() + r * channels * 4;
            for (std::size_t k = 0; k < channels; ++k, q += 4) {
                const double* ac = adj_c.data() + k * n_bins + j;
                const double* aa = adj_a.data() + k * n_bins + j;
                c[k] = dev.c_offsets[k] - std::log(double(q[2]) / q[0]) / path - (ac[0] + w * (ac[1] - ac[0]));
                a[k] = dev.a_offsets[k] - std::log(double(q[3]) / q[1]) / path - (aa[0] + w * (aa[1] - aa[0]));
            }
            benchmark::DoNotOptimize(a.data());
            benchmark::DoNotOptimize(c.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArithmeticFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The nine-channel meter: channel lines as the example device file lists
// them (a and c interleaved, a676 first), four temperature bins.
devfile nine_channel_calibration() {
    const char* lines[18] = {"a676", "a412", "a440", "c715", "a488", "c412", "a510", "c440", "a532",
                             "c488", "a555", "c510", "a650", "c532", "a715", "c555", "c650", "c676"};
    devfile dev;
    dev.model = 1;
    dev.serial = 217;
    dev.path_length = 0.25;
    dev.num_tempbins = 4;
    dev.temp_bins = {5.0, 12.0, 19.0, 26.0};
    for (const char* line : lines) {
        const bool is_a = line[0] == 'a';
        dev.column_kinds.push_back(is_a ? 1 : 0);
        (is_a ? dev.flt_a_wl : dev.flt_c_wl).push_back(std::stod(line + 1));
    }
    for (auto [wl, order, sorted] : {std::tuple{&dev.flt_a_wl, &dev.a_order, &dev.a_wl},
                                     std::tuple{&dev.flt_c_wl, &dev.c_order, &dev.c_wl}}) {
        order->resize(9);
        std::iota(order->begin(), order->end(), 0);
        std::stable_sort(order->begin(), order->end(), [wl](int l, int r) { return (*wl)[l] < (*wl)[r]; });
        for (int at : *order) sorted->push_back((*wl)[static_cast<std::size_t>(at)]);
    }
    for (int k = 0; k < 9; ++k) {
        dev.c_offsets.push_back(0.2 + 0.01 * k);
        dev.a_offsets.push_back(0.1 + 0.01 * k);
        for (int j = 0; j < 4; ++j) dev.temp_adjustments_c.push_back(0.001 * j + 0.0001 * k);
        for (int j = 0; j < 4; ++j) dev.temp_adjustments_a.push_back(0.002 * j + 0.0001 * k);
    }
    return dev;
}

const std::vector<std::uint8_t>& frame_stream() {
    static const std::vector<std::uint8_t> bytes = [] {
        const devfile dev = nine_channel_calibration();
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        // A thousand distinct frames, repeated to 100 MB.
        std::vector<std::uint8_t> distinct;
        for (int i = 0; i < 1000; ++i) {
            flt_frame_values v;
            v.internal_temp = 10.0 + 0.01 * i;
            for (int b = 0; b < 10; ++b) {
                v.time_words[b] = static_cast<std::uint16_t>(25 * (10 * i + b));
                for (int k = 0; k < 9; ++k) {
                    v.a[b].push_back(0.5 * std::exp(-0.1 * k) + noise(random));
                    v.c[b].push_back(v.a[b].back() + 0.8 + noise(random));
                }
            }
            const auto f = encode_flt_frame(dev, v);
            distinct.insert(distinct.end(), f.begin(), f.end());
        }
        return repeated_to_stream_size(distinct);
    }();
    return bytes;
}

void BM_FltDecodeAndConvert(benchmark::State& state) {
    // Live acquisition hands the decoder 4096-byte chunks.
    decode_stream<flt_reader>(state, frame_stream(), nine_channel_calibration());
}
BENCHMARK(BM_FltDecodeAndConvert)->ArgNames({"chunk", "spool"})->Args({4096, 0})->Args({0, 0})->Args({4096, 1})->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same counts, already unpacked and in sorted channel order: only the
// internal temperature and its bracket among the bins once per frame, then
// per record the 18 logarithms and 18 compensation interpolations.
void BM_FltArithmeticFloor(benchmark::State& state) {
    const auto& bytes = frame_stream();
    const devfile dev = nine_channel_calibration();
    const std::size_t frames = bytes.size() / flt_reader::frame_size;
    // Per frame: 9 a then 9 c references, then per block 9 a then 9 c signals.
    std::vector<std::uint32_t> counts(frames * 18 * 11);
    std::vector<std::uint16_t> int_temp(frames);
    std::array<int, 18> line_of{};  // sorted a channels, then sorted c channels
    {
        std::array<int, 9> a_lines{}, c_lines{};
        int na = 0, nc = 0;
        for (int i = 0; i < 18; ++i) (dev.column_kinds[static_cast<std::size_t>(i)] ? a_lines[na++] : c_lines[nc++]) = i;
        for (int k = 0; k < 9; ++k) {
            line_of[k] = a_lines[static_cast<std::size_t>(dev.a_order[k])];
            line_of[9 + k] = c_lines[static_cast<std::size_t>(dev.c_order[k])];
        }
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = bytes.data() + f * flt_reader::frame_size;
        int_temp[f] = static_cast<std::uint16_t>(p[632] | p[633] << 8);
        std::uint32_t* out = counts.data() + f * 18 * 11;
        for (int j = 0; j < 18; ++j) {
            const std::uint8_t* ref = p + 578 + 3 * line_of[j];
            out[j] = ref[0] | ref[1] << 8;
            for (int b = 0; b < 10; ++b) {
                const std::uint8_t* sig = p + 20 + 56 * b + 3 * line_of[j];
                out[18 * (b + 1) + j] = sig[0] | sig[1] << 8;
            }
        }
    }
    const std::vector<double> bins(dev.temp_bins.begin(), dev.temp_bins.end());
    const std::vector<double>& adj_a = dev.temp_adjustments_a;
    const std::vector<double>& adj_c = dev.temp_adjustments_c;
    std::vector<double> a(9), c(9);
    const double path = dev.path_length;
    const std::size_t n_bins = bins.size();

    for (auto _ : state) {
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = flt_internal_temperature(int_temp[f]);
            std::size_t j = 0;
            while (j + 2 < n_bins && bins[j + 1] < t) ++j;
            const double w = std::clamp((t - bins[j]) / (bins[j + 1] - bins[j]), 0.0, 1.0);
            const std::uint32_t* refs = counts.data() + f * 18 * 11;
            for (int b = 0; b < 10; ++b) {
                const std::uint32_t* sig = refs + 18 * (b + 1);
                for (std::size_t k = 0; k < 9; ++k) {
                    const double* aa = adj_a.data() + k * n_bins + j;
                    const double* ac = adj_c.data() + k * n_bins + j;
                    a[k] = dev.a_offsets[k] - std::log(double(sig[k]) / refs[k]) / path - (aa[0] + w * (aa[1] - aa[0]));
                    c[k] = dev.c_offsets[k] - std::log(double(sig[9 + k]) / refs[9 + k]) / path - (ac[0] + w * (ac[1] - ac[0]));
                }
                benchmark::DoNotOptimize(a.data());
                benchmark::DoNotOptimize(c.data());
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(10 * frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FltArithmeticFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace brinmar

BENCHMARK_MAIN();
