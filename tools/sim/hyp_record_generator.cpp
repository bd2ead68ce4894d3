#include "sim/hyp_record_generator.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <stdexcept>
#include <vector>

#include "instrument/record_encoder.h"

namespace brinmar {

namespace {

constexpr double noise_per_m = 0.001;  // standard deviation of a and c, 1/m
constexpr std::array<std::uint8_t, 4> registration = {0xFF, 0x00, 0xFF, 0x00};
constexpr std::size_t pad_bytes = 1, checksum_bytes = 2;

// Where a continuous-spectrum reader finds registrations in `bytes` followed
// by the next record's registration. Its rule: a byte that breaks the pattern
// never starts a new match.
std::vector<std::size_t> registrations_found(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> found;
    int state = 0;
    auto step = [&](std::uint8_t byte, std::size_t at) {
        state = byte == registration[state] ? state + 1 : 0;
        if (state == 4) {
            found.push_back(at - 3);
            state = 0;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) step(bytes[i], i);
    for (std::size_t i = 0; i < registration.size(); ++i) step(registration[i], bytes.size() + i);
    return found;
}

// True when a reader finds this record's registration and the next one's,
// and nothing in between. One exception is sound: a record the reader
// accepts may end in a checksum whose low byte is 0xFF, which with the pad
// and the next registration reads as a registration two bytes early; the
// reader looks again from the end of an accepted record.
bool framed_cleanly(const std::vector<std::uint8_t>& bytes, bool accepted) {
    const auto found = registrations_found(bytes);
    if (found == std::vector<std::size_t>{0, bytes.size()}) return true;
    return accepted && found == std::vector<std::size_t>{0, bytes.size() - 2};
}

void corrupt_checksum(std::vector<std::uint8_t>& bytes) {
    const std::size_t at = bytes.size() - pad_bytes - checksum_bytes;
    const unsigned sum = (unsigned{bytes[at]} << 8) | bytes[at + 1];
    // A wrong checksum ending in 0xFF, then the pad 00, then the next
    // registration would read as a registration two bytes early, and the
    // reader's recovery from that is only for records it accepts.
    unsigned wrong = (sum + 1) & 0xFFFF;
    if ((wrong & 0xFF) == 0xFF) wrong = (sum + 2) & 0xFFFF;
    bytes[at] = static_cast<std::uint8_t>(wrong >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(wrong);
}

// Cuts the record short so that the reader counts it lost, and so that it
// cannot hide the next registration. `garbage` bytes will follow it. A
// reader reads a record whole when the next registration starts at least
// size - 4 bytes after it: then the pad falls on the registration's 00 at
// size - 4 or size - 2, and the record could pass for merely dropped. So the
// cut record and its garbage end either before that (the reader finds the
// record runs past what it received) or at size or later (the pad falls on
// garbage, never 0). Tries every length in [8, size - 5] from a random one;
// false if none will do.
bool cut_cleanly(std::vector<std::uint8_t>& bytes, std::size_t garbage, noise_source& noise) {
    const std::size_t size = bytes.size(), shortest = 8, longest = size - 5;
    const std::size_t span = longest - shortest + 1;
    const std::size_t first = noise.below(static_cast<std::uint32_t>(span));
    for (std::size_t k = 0; k < span; ++k) {
        const std::size_t keep = shortest + (first + k) % span;
        if (keep + garbage >= size - 4 && keep + garbage < size) continue;
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        if (framed_cleanly(cut, false)) {
            bytes = std::move(cut);
            return true;
        }
    }
    return false;
}

devfile as_sent(const devfile& dev, const fault_plan& faults) {
    devfile sent = dev;
    if (faults.wrong_serial) sent.serial = (dev.serial + 1) & 0xFFFFFF;
    if (faults.wrong_channels) {
        const std::size_t n = dev.a_wl.size() - 1;
        sent.a_wl.resize(n);
        sent.c_wl.resize(n);
        sent.a_offsets.resize(n);
        sent.c_offsets.resize(n);
        sent.temp_adjustments_a.resize(n * dev.num_tempbins);
        sent.temp_adjustments_c.resize(n * dev.num_tempbins);
    }
    return sent;
}

}  // namespace

hyp_record_generator::hyp_record_generator(const devfile& dev, const meter_settings& settings)
    : sent_(as_sent(dev, settings.faults)),
      settings_(settings),
      clock_(settings.rate, settings.clock_start_ms),
      noise_(settings.seed),
      environment_(noise_) {}

meter_chunk hyp_record_generator::next() {
    const std::uint64_t i = next_record_++;
    const double seconds = clock_.seconds(i);
    const sea_water water = environment_.water_at(seconds);
    const meter_temperatures temperatures = environment_.temperatures_at(seconds);
    const line_fault fault = settings_.faults.fault_of(i);
    record_fate fate = record_fate::ok;
    if (settings_.faults.wrong_channels || fault == line_fault::cut || fault == line_fault::bad_pad)
        fate = record_fate::lost;
    else if (fault == line_fault::bad_checksum)
        fate = record_fate::dropped;

    hyp_record_values values;
    values.internal_temp = temperatures.internal;
    values.external_temp = temperatures.external;
    values.time_stamp = clock_.time_ms(i);
    const std::size_t n = sent_.a_wl.size();
    values.a.resize(n);
    values.c.resize(n);

    std::vector<std::uint8_t> garbage;
    if (settings_.faults.garbage_after(i)) {
        garbage.resize(1 + noise_.below(64));
        for (std::uint8_t& byte : garbage) byte = noise_.line_filler_byte();
    }

    meter_chunk chunk;
    hyp_data decoded;
    // A clash with the registration pattern takes a few hundred records of
    // bad luck; a thousand in a row means the calibration cannot be framed.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 1000) throw std::logic_error("hyp_record_generator: no record frames cleanly");
        for (std::size_t k = 0; k < n; ++k) {
            values.a[k] = water.absorption(sent_.a_wl[k]) + noise_per_m * noise_.normal();
            values.c[k] = water.attenuation(sent_.c_wl[k]) + noise_per_m * noise_.normal();
        }
        chunk.bytes = encode_hyp_record(sent_, values, &decoded);
        if (fault == line_fault::bad_pad) chunk.bytes.back() = 0x01;
        if (fault == line_fault::bad_checksum) corrupt_checksum(chunk.bytes);
        if (fault == line_fault::cut ? cut_cleanly(chunk.bytes, garbage.size(), noise_)
                                     : framed_cleanly(chunk.bytes, fate == record_fate::ok))
            break;
    }

    chunk.truth.push_back({i, fate, static_cast<double>(values.time_stamp), std::move(decoded.a), std::move(decoded.c)});
    chunk.bytes.insert(chunk.bytes.end(), garbage.begin(), garbage.end());
    chunk.due_seconds = seconds;
    return chunk;
}

}  // namespace brinmar
