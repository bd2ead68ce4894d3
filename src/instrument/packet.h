#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace brinmar {

// One decoded meter record's header fields and temperatures; the counts are
// in packet_counts. The nine-channel decoder fills the flt_ members.
struct packet {
    std::array<std::uint8_t, 4> registration{};
    std::int32_t record_length = 0;
    std::uint8_t header_byte6 = 0;
    std::int32_t header_byte7 = 0;
    std::uint8_t header_byte8 = 0;
    std::int32_t serial_number = 0;
    std::int32_t counts_b12 = 0;
    std::int32_t counts_b14 = 0;
    std::int32_t counts_b16 = 0;
    std::int32_t ext_temp_counts = 0;
    std::int32_t int_temp_counts = 0;
    std::int32_t counts_b22 = 0;
    std::int32_t counts_b24 = 0;
    std::uint32_t time_stamp = 0;  // milliseconds
    std::int32_t header_byte30 = 0;
    std::int32_t num_wl = 0;
    std::int32_t checksum = 0;
    std::uint8_t pad = 0;
    std::int32_t flt_word_10 = 0;
    std::int32_t flt_word_12 = 0;
    double ext_temp = 0.0;  // degrees C; NaN where the meter sends none
    std::array<std::int32_t, 10> flt_times{};
};

// The raw counts of one packet.
struct packet_counts {
    // Continuous-spectrum: one per channel, in the meter's order.
    std::vector<std::uint16_t> c_ref, a_ref, c_sig, a_sig;
    // Nine-channel: 10 blocks of 18 channel-line signals, then 18 references,
    // in the frame's line order.
    std::vector<std::uint32_t> flt_signals;
    std::vector<std::uint32_t> flt_references;
};

// The packets a reader accepted: how many, and the newest one with its counts
// (what the labels and the automatic temperature read). A day of records
// keeps no packet of its own; whoever wants every packet's counts is handed
// each as it is pushed.
class packet_log {
public:
    // Called with each pushed packet's counts and the number of records it
    // gave, after its records were stored; empty (the default): nobody keeps
    // them. Kept by clear().
    using counts_sink = std::function<void(const packet_counts& counts, std::size_t records)>;
    void hand_counts_to(counts_sink sink) { sink_ = std::move(sink); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The newest packet; only while not empty.
    const packet& back() const { return last_; }
    const packet_counts& back_counts() const { return counts_; }
    void push_back(const packet& p) {
        last_ = p;
        ++size_;
        if (sink_) sink_(counts_, 1);
    }
    // `count` packets of which `p` is the newest (a nine-channel frame's records).
    void push_back(const packet& p, std::size_t count) {
        last_ = p;
        size_ += count;
        if (sink_) sink_(counts_, count);
    }
    // Where the decoder writes the counts of the packet it is about to push.
    packet_counts& counts() { return counts_; }
    void clear() {
        size_ = 0;
        last_ = {};
    }

private:
    std::size_t size_ = 0;
    packet last_;
    packet_counts counts_;
    counts_sink sink_;
};

}  // namespace brinmar
