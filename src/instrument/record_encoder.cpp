/*
 * Builds the bytes of one continuous-spectrum record by inverting the calibration. Temperatures
 * become counts by bisecting the decoding formulas, and each channel's a and c values become a
 * reference and signal pair. The header, the channel counts, a byte-sum checksum and a zero pad
 * are written in the order a decoder reads them. When asked, the chosen counts are run back
 * through calibrated_value so the caller holds exactly what a decoder would compute.
 */
#include "instrument/record_encoder.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "instrument/hyp_reader.h"
#include "instrument/hyp_temperatures.h"

namespace brinmar {

namespace {

// The nearest counts to a wanted temperature for a formula that falls
// monotonically over [low, high].
template <typename Formula>
std::uint16_t nearest_counts(double celsius, std::uint32_t low, std::uint32_t high, Formula temperature) {
    // Keeps temperature(low) above the target and temperature(high) at or below it, so the target
    // always lies between the two ends. The loop stops when the ends are neighbours.
    while (high - low > 1) {
        const std::uint32_t mid = low + (high - low) / 2;
        (temperature(mid) > celsius ? low : high) = mid;
    }
    // Of the two neighbouring counts the closer one wins, and low wins a tie.
    return static_cast<std::uint16_t>(std::abs(temperature(low) - celsius) <= std::abs(temperature(high) - celsius) ? low
                                                                                                                  : high);
}

void put_big_endian(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    // Most significant byte first: value 0x1234 with size 2 pushes 0x12, then 0x34.
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reference and signal counts whose ratio decodes to `value`.
void put_channel_counts(double value, double offset, double adjustment, double path_length, std::uint16_t& ref,
                        std::uint16_t& sig) {
    // value = offset - ln(sig / ref) / L - adjustment
    const double ratio = std::exp(path_length * (offset - adjustment - value));
    // A large reference keeps the quantisation small; it shrinks only where the
    // signal would otherwise overflow 16 bits.
    double reference = 50000.0;
    // For example, ratio 2 gives 100000, above 65535, so reference becomes floor(32767.5) = 32767
    // and the signal 65534. The floor of 1 keeps a reference for ratios above 65535, where the
    // signal then clamps.
    if (ratio * reference > 65535.0) reference = std::max(1.0, std::floor(65535.0 / ratio));
    ref = static_cast<std::uint16_t>(reference);
    sig = static_cast<std::uint16_t>(std::clamp(std::round(ratio * reference), 0.0, 65535.0));
}

}  // namespace

std::uint16_t hyp_internal_temp_counts(double celsius) {
    // Outside about 2820 to 59190 counts the divider resistance sits on its
    // floor and the formula no longer falls with the counts.
    return nearest_counts(celsius, 2900, 59000, [](std::uint32_t x) { return hyp_internal_temperature(x); });
}

std::uint16_t hyp_external_temp_counts(double celsius) {
    return nearest_counts(celsius, 0, 65535, [](std::uint32_t x) { return hyp_external_temperature(x); });
}

double calibrated_value(double offset, double reference, double signal, double path_length, double adjustment) {
    // A zero, negative or NaN reference decodes as 100, and ratios below 0.0005 are raised to it,
    // so a zero signal still gives a finite log.
    if (!(reference > 0)) reference = 100.0;
    double ratio = signal / reference;
    if (ratio < 0.0005) ratio = 0.0005;
    return offset - std::log(ratio) / path_length - adjustment;
}

std::vector<std::uint8_t> encode_hyp_record(const devfile& dev, const hyp_record_values& values, hyp_data* decoded) {
    const std::size_t n = dev.a_wl.size();
    // The channel count must fit the single byte written after byte 30.
    if (values.a.size() != n || values.c.size() != n || n > 255)
        throw std::invalid_argument("encode_hyp_record: one a and one c value per channel wanted");

    const std::uint16_t int_counts = hyp_internal_temp_counts(values.internal_temp);
    // Compensation is taken at the temperature the rounded counts decode to, not the wanted one,
    // so decoding undoes it exactly.
    const double int_temp = hyp_internal_temperature(int_counts);

    std::vector<std::uint8_t> out;
    out.reserve(hyp_record_size(n));
    out.insert(out.end(), {0xFF, 0x00, 0xFF, 0x00});
    // The record's own total length, in two big-endian bytes.
    put_big_endian(out, static_cast<std::uint32_t>(hyp_record_size(n)), 2);
    out.push_back(0x01);                                                  // byte 6
    out.push_back(0x00);                                                  // byte 7
    put_big_endian(out, 0x53000000u + static_cast<std::uint32_t>(dev.serial), 4);  // bytes 8-11
    put_big_endian(out, 0, 2);                                            // 12
    put_big_endian(out, 0, 2);                                            // 14
    put_big_endian(out, 0, 2);                                            // 16
    put_big_endian(out, hyp_external_temp_counts(values.external_temp), 2);
    put_big_endian(out, int_counts, 2);
    put_big_endian(out, 0, 2);                                            // 22
    put_big_endian(out, 0, 2);                                            // 24
    put_big_endian(out, values.time_stamp, 4);
    out.push_back(0x00);                                                  // byte 30
    out.push_back(static_cast<std::uint8_t>(n));

    if (decoded) {
        decoded->time = values.time_stamp;
        decoded->a.clear();
        decoded->c.clear();
    }
    // Each channel goes on the wire as c reference, a reference, c signal, a signal, 2 bytes each.
    for (std::size_t k = 0; k < n; ++k) {
        const int channel = static_cast<int>(k);
        const double c_adjustment = dev.temp_adjustment(false, channel, int_temp);
        const double a_adjustment = dev.temp_adjustment(true, channel, int_temp);
        std::uint16_t c_ref, c_sig, a_ref, a_sig;
        put_channel_counts(values.c[k], dev.c_offsets[k], c_adjustment, dev.path_length, c_ref, c_sig);
        put_channel_counts(values.a[k], dev.a_offsets[k], a_adjustment, dev.path_length, a_ref, a_sig);
        if (decoded) {
            decoded->c.push_back(calibrated_value(dev.c_offsets[k], c_ref, c_sig, dev.path_length, c_adjustment));
            decoded->a.push_back(calibrated_value(dev.a_offsets[k], a_ref, a_sig, dev.path_length, a_adjustment));
        }
        put_big_endian(out, c_ref, 2);
        put_big_endian(out, a_ref, 2);
        put_big_endian(out, c_sig, 2);
        put_big_endian(out, a_sig, 2);
    }

    // The checksum is the low 16 bits of the sum of every byte before it, header included. The
    // zero pad follows it.
    std::uint32_t sum = 0;
    for (std::uint8_t byte : out) sum += byte;
    put_big_endian(out, sum & 0xFFFF, 2);
    out.push_back(0x00);
    return out;
}

}  // namespace brinmar
