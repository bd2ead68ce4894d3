#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string_view>
#include <vector>

namespace brinmar {

// What a reader does with a record the simulator sent.
enum class record_fate {
    ok,       // decoded into exactly the values given
    dropped,  // rejected for a wrong checksum (counted as lost, under its reason)
    lost,     // rejected for any other reason, counted in the reader's lost_count
};

constexpr std::string_view fate_name(record_fate fate) {
    switch (fate) {
        case record_fate::ok: return "ok";
        case record_fate::dropped: return "dropped";
        case record_fate::lost: return "lost";
    }
    return "?";
}

// One record as sent, and what a reader must make of it.
struct truth_record {
    std::uint64_t seq = 0;  // 0 for the first record taken; counts records, not frames
    record_fate fate = record_fate::ok;
    // Milliseconds. For an ok record, the time the reader gives it
    // (continuous-spectrum: the meter's stamp; nine-channel: since the first
    // record the reader decodes, by its wrap rule). Otherwise what the meter
    // sent: its stamp, or the time word times 10.
    double time_ms = 0.0;
    // 1/m, in the device file's a_wl and c_wl order: the values the record's
    // counts calibrate to, bit for bit as a reader computes them. As many as
    // the record carries channels.
    std::vector<double> a, c;
};

}  // namespace brinmar
