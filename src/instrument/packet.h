#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brinmar {

// One decoded meter record with its raw counts and header fields. The
// continuous-spectrum decoder fills the per-channel count lists; the
// nine-channel decoder fills the flt_ members instead.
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
    // 16-bit counts; a day of records keeps every packet, so they stay compact.
    std::vector<std::uint16_t> c_ref, a_ref, c_sig, a_sig;
    std::int32_t checksum = 0;
    std::uint8_t pad = 0;
    std::int32_t flt_word_10 = 0;
    std::int32_t flt_word_12 = 0;
    double ext_temp = 0.0;  // degrees C; NaN where the meter sends none
    std::array<std::int32_t, 10> flt_times{};
    std::vector<std::uint32_t> flt_signals;
    std::vector<std::uint32_t> flt_references;
};

}  // namespace brinmar
