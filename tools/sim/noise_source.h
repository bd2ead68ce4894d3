#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <random>

namespace brinmar {

// Every random choice of the simulator comes from one of these, so a seed
// gives the same stream of bytes on every run on the same platform. The
// engine is fully specified by the standard; the conversions to numbers are
// our own, because the standard distributions differ between libraries.
class noise_source {
public:
    explicit noise_source(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1).
    double uniform();
    // Standard normal, clamped to [-4, 4] so that a noisy value can be kept
    // inside physical bounds with a known margin.
    double normal();
    // Uniform in [0, n); n > 0.
    std::uint32_t below(std::uint32_t n);
    // A byte that is neither 0x00 nor 0xFF, so that no run of such bytes can
    // ever form or complete a registration of either meter.
    std::uint8_t line_filler_byte();

private:
    std::mt19937_64 engine_;
};

}  // namespace brinmar
