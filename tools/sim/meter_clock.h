#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

namespace brinmar {

// When the meter takes its records: record i (0 for the first one sent) is
// taken i / rate seconds after the first, whatever the wall clock does in
// between, and carries the meter's clock at that moment.
class meter_clock {
public:
    // rate in records per second (> 0); start_ms is the meter's clock at the
    // first record (milliseconds since it was powered).
    meter_clock(double rate, std::uint32_t start_ms) : rate_(rate), start_ms_(start_ms) {}

    double rate() const { return rate_; }
    // Seconds from the first record to record i.
    double seconds(std::uint64_t i) const { return static_cast<double>(i) / rate_; }
    // The continuous-spectrum meter's 32-bit millisecond stamp of record i;
    // it wraps after about 49.7 days.
    std::uint32_t time_ms(std::uint64_t i) const;
    // The nine-channel meter's 16-bit time word of record i, in 10 ms units;
    // it wraps after 655.36 seconds.
    std::uint16_t time_word(std::uint64_t i) const { return static_cast<std::uint16_t>(time_ms(i) / 10); }
    // How many records are taken before `seconds` have passed.
    std::uint64_t records_within(double seconds) const;

private:
    double rate_;
    std::uint32_t start_ms_;
};

}  // namespace brinmar
