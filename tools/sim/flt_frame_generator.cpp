/*
 * Builds each chunk of the nine-channel meter: ten records of modelled a and c plus noise are
 * encoded as one frame, damaged as the fault plan asks for that frame, and followed by optional
 * garbage. The truth holds what a reader decodes, with sequence numbers frame × 10 + block. The
 * reader clock only advances on frames a reader accepts, so its wraps and base follow the reader's
 * view.
 */
#include "sim/flt_frame_generator.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <vector>

#include "instrument/frame_encoder.h"

namespace brinmar {

namespace {

constexpr double noise_per_m = 0.001;  // standard deviation of a and c, 1/m
// The 16-bit little-endian checksum fills bytes 634 and 635 and the pad is 636, the last of 637.
constexpr std::size_t frame_size = 637, checksum_at = 634, pad_at = 636;
constexpr std::size_t blocks = 10, channels = 9;

unsigned little_endian_word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (unsigned{bytes[at + 1]} << 8);
}

void put_little_endian_word(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned word) {
    bytes[at] = static_cast<std::uint8_t>(word);
    bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

void corrupt_checksum(std::vector<std::uint8_t>& bytes) {
    const unsigned sum = little_endian_word(bytes, checksum_at);
    // For example a true sum of 0x12FE becomes 0x1300 rather than 0x12FF.
    unsigned wrong = (sum + 1) & 0xFFFF;
    if ((wrong & 0xFF) == 0xFF) wrong = (sum + 2) & 0xFFFF;
    put_little_endian_word(bytes, checksum_at, wrong);
}

// The frame cut to `keep` bytes and the filler after it.
void cut_with_filler(std::vector<std::uint8_t>& bytes, std::size_t keep, noise_source& noise) {
    // Appending a whole frame of filler after at most 634 kept bytes means a positional 637-byte
    // read from the cut frame's start never runs out of bytes.
    bytes.resize(keep);
    for (std::size_t k = 0; k < frame_size; ++k) bytes.push_back(noise.line_filler_byte());
    // The reader reads a whole frame from the cut frame's start: make sure
    // what it then takes for the checksum is not the sum it computes.
    unsigned sum = 0;
    for (std::size_t k = 0; k < checksum_at; ++k) sum += bytes[k];
    if (little_endian_word(bytes, checksum_at) == (sum & 0xFFFF))
        bytes[checksum_at] = static_cast<std::uint8_t>(bytes[checksum_at] % 254 + 1);
}

}  // namespace

flt_frame_generator::flt_frame_generator(const devfile& dev, const meter_settings& settings)
    : sent_(dev),
      settings_(settings),
      clock_(settings.rate, settings.clock_start_ms),
      noise_(settings.seed),
      environment_(noise_) {
    // Six binary-coded decimal digits.
    if (settings.faults.wrong_serial) sent_.serial = (dev.serial + 1) % 1000000;
}

meter_chunk flt_frame_generator::next() {
    const std::uint64_t frame = next_frame_++;
    const std::uint64_t first = frame * blocks;
    const line_fault fault = settings_.faults.fault_of(frame);
    // Cut and bad-checksum frames fail the reader's checksum, so all ten of their records are
    // dropped; a bad pad leaves them ok.
    const record_fate fate =
        fault == line_fault::cut || fault == line_fault::bad_checksum ? record_fate::dropped : record_fate::ok;

    flt_frame_values values;
    // One internal temperature per frame, taken when its tenth record is measured.
    values.internal_temp = environment_.temperatures_at(clock_.seconds(first + blocks - 1)).internal;
    for (std::size_t b = 0; b < blocks; ++b) {
        const double seconds = clock_.seconds(first + b);
        const sea_water water = environment_.water_at(seconds);
        values.time_words[b] = clock_.time_word(first + b);
        values.a[b].resize(channels);
        values.c[b].resize(channels);
        for (std::size_t k = 0; k < channels; ++k) {
            values.a[b][k] = water.absorption(sent_.a_wl[k]) + noise_per_m * noise_.normal();
            values.c[b][k] = water.attenuation(sent_.c_wl[k]) + noise_per_m * noise_.normal();
        }
    }

    meter_chunk chunk;
    std::array<hyp_data, 10> decoded;
    chunk.bytes = encode_flt_frame(sent_, values, &decoded);
    // keep is 10 to 634 bytes, as the class comment gives.
    if (fault == line_fault::cut) cut_with_filler(chunk.bytes, 10 + noise_.below(625), noise_);
    if (fault == line_fault::bad_pad) chunk.bytes[pad_at] = 0x01;
    if (fault == line_fault::bad_checksum) corrupt_checksum(chunk.bytes);

    for (std::size_t b = 0; b < blocks; ++b) {
        // Only ok records advance the reader clock, since a reader never decodes a dropped frame;
        // dropped records get their raw time word times 10 ms instead.
        const double time_ms = fate == record_fate::ok ? reader_clock_.next(values.time_words[b])
                                                       : 10.0 * values.time_words[b];
        chunk.truth.push_back({first + b, fate, time_ms, std::move(decoded[b].a), std::move(decoded[b].c)});
    }
    if (settings_.faults.garbage_after(frame)) {
        const std::size_t length = 1 + noise_.below(64);
        for (std::size_t k = 0; k < length; ++k) chunk.bytes.push_back(noise_.line_filler_byte());
    }
    // The chunk is due when its tenth record is taken.
    chunk.due_seconds = clock_.seconds(first + blocks - 1);
    return chunk;
}

}  // namespace brinmar
