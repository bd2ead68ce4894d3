/*
 * Builds one 637-byte nine-channel frame that flt_reader decodes back to given a and c values, so
 * it runs the reader's conversion backwards. It first checks that the device file has the
 * nine-channel shape. It then picks the temperature count whose decoded temperature is nearest the
 * one asked for, and turns each value into a signal-to-reference ratio. Each channel line's ratios
 * become a reference and ten 16-bit signals. These are laid out in the reader's byte order and
 * closed with a checksum. When asked, it also reports the values those quantised counts decode to.
 */
#include "instrument/frame_encoder.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "instrument/flt_reader.h"
#include "instrument/flt_temperatures.h"
#include "instrument/record_encoder.h"

namespace brinmar {

namespace {

constexpr int blocks = 10;
constexpr int channel_lines = 18;
constexpr int channels_per_tube = 9;
// 4 registration + 2 length + 3 serial + 1 model + 8 kept + 10 x 56 block + 54 reference + 2
// temperature bytes = 634: the bytes the checksum covers, to which the checksum and pad add 3 for
// 637.
constexpr std::uint32_t frame_length = 634;

// Lowest byte first; bits above size bytes are dropped.
void put_little_endian(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit count as the meter's three bytes: the third, a fraction of a count,
// is left 0.
void put_count(std::vector<std::uint8_t>& out, std::uint16_t count) {
    put_little_endian(out, count, 2);
    out.push_back(0x00);
}

// The reference shared by the ten blocks of one channel line and the ten
// signals whose ratios to it decode to the wanted values.
struct line_counts {
    std::uint16_t reference = 0;
    std::array<std::uint16_t, blocks> signals{};
};

// Example: the largest ratio 2.0 gives 100000 > 65535, so the reference becomes floor(32767.5) =
// 32767 and that signal 65534; a ratio of 0.5 with reference 50000 gives a signal of 25000.
line_counts counts_for(const std::array<double, blocks>& ratios) {
    line_counts out;
    // A large reference keeps the quantisation small; it shrinks only where a
    // signal would otherwise overflow 16 bits.
    const double largest = *std::max_element(ratios.begin(), ratios.end());
    double reference = 50000.0;
    if (largest * reference > 65535.0) reference = std::max(1.0, std::floor(65535.0 / largest));
    out.reference = static_cast<std::uint16_t>(reference);
    for (int b = 0; b < blocks; ++b) {
        const auto block = static_cast<std::size_t>(b);
        out.signals[block] = static_cast<std::uint16_t>(std::clamp(std::round(ratios[block] * reference), 0.0, 65535.0));
    }
    return out;
}

// Beyond map_flt_channel_lines' checks, this requires model 1 and exactly nine a lines. The line
// tables below are then filled without bounds checks, and every a_order and c_order entry indexes
// them in range.
bool is_nine_channel(const devfile& dev) {
    const std::size_t bins = dev.num_tempbins;
    return dev.model == 1 && dev.column_kinds.size() == channel_lines &&
           std::count(dev.column_kinds.begin(), dev.column_kinds.end(), 1) == channels_per_tube &&
           dev.a_order.size() == channels_per_tube && dev.c_order.size() == channels_per_tube &&
           dev.a_offsets.size() == channels_per_tube && dev.c_offsets.size() == channels_per_tube && bins > 0 &&
           dev.temp_bins.size() == bins && dev.temp_adjustments_a.size() == channels_per_tube * bins &&
           dev.temp_adjustments_c.size() == channels_per_tube * bins &&
           std::all_of(dev.a_order.begin(), dev.a_order.end(), [](std::int32_t p) { return p >= 0 && p < 9; }) &&
           std::all_of(dev.c_order.begin(), dev.c_order.end(), [](std::int32_t p) { return p >= 0 && p < 9; });
}

}  // namespace

// Bisects [87, 65535] on the rising branch and returns whichever neighbour decodes nearer.
// Temperatures below the minimum end at 87 or 88, and those above the top end at 65534 or 65535.
std::uint16_t flt_internal_temp_counts(double celsius) {
    // The polynomial falls to its minimum at 87 counts (about -12.4 degrees C)
    // and rises from there on; colder temperatures get the minimum.
    std::uint32_t low = 87, high = 65535;
    while (high - low > 1) {
        const std::uint32_t mid = low + (high - low) / 2;
        (flt_internal_temperature(mid) < celsius ? low : high) = mid;
    }
    const double below = std::abs(flt_internal_temperature(low) - celsius);
    const double above = std::abs(flt_internal_temperature(high) - celsius);
    return static_cast<std::uint16_t>(below <= above ? low : high);
}

std::vector<std::uint8_t> encode_flt_frame(const devfile& dev, const flt_frame_values& values,
                                           std::array<hyp_data, 10>* decoded) {
    if (!is_nine_channel(dev)) throw std::invalid_argument("encode_flt_frame: a nine-channel device file wanted");
    for (int b = 0; b < blocks; ++b) {
        const auto block = static_cast<std::size_t>(b);
        if (values.a[block].size() != channels_per_tube || values.c[block].size() != channels_per_tube)
            throw std::invalid_argument("encode_flt_frame: nine a and nine c values per block wanted");
        for (std::size_t k = 0; k < channels_per_tube; ++k) {
            if (std::isnan(values.a[block][k]) || std::isnan(values.c[block][k]))
                throw std::invalid_argument("encode_flt_frame: a value is not a number");
        }
    }
    if (dev.serial < 0 || dev.serial > 999999)
        throw std::invalid_argument("encode_flt_frame: the serial number has more than six digits");

    // Compensation uses the temperature the reader will decode from int_counts, not the requested
    // one, so the subtracted adjustment matches exactly.
    const std::uint16_t int_counts = flt_internal_temp_counts(values.internal_temp);
    const double int_temp = flt_internal_temperature(int_counts);
    const double path = dev.path_length;

    // Channel line of each sorted channel: a_order[j] counts among the a lines.
    std::array<int, channels_per_tube> a_lines{}, c_lines{};
    {
        int a_count = 0, c_count = 0;
        // a_lines[n] is the n-th line marked 1, in line order, just as map_flt_channel_lines
        // numbers them.
        for (int i = 0; i < channel_lines; ++i)
            (dev.column_kinds[static_cast<std::size_t>(i)] == 1 ? a_lines[static_cast<std::size_t>(a_count++)]
                                                                 : c_lines[static_cast<std::size_t>(c_count++)]) = i;
    }
    std::array<line_counts, channel_lines> lines;
    if (decoded) {
        for (hyp_data& record : *decoded) {
            // Records stay at time 0; only a and c are reported.
            record.time = 0.0;
            record.a.assign(channels_per_tube, 0.0);
            record.c.assign(channels_per_tube, 0.0);
        }
    }
    for (bool is_a : {true, false}) {
        for (std::size_t j = 0; j < channels_per_tube; ++j) {
            // The sorted channel j sits at file position a_order[j] (or c_order[j]) among the
            // lines of its kind.
            const std::size_t line = static_cast<std::size_t>(
                (is_a ? a_lines : c_lines)[static_cast<std::size_t>((is_a ? dev.a_order : dev.c_order)[j])]);
            const double offset = (is_a ? dev.a_offsets : dev.c_offsets)[j];
            const double adjustment = dev.temp_adjustment(is_a, static_cast<int>(j), int_temp);
            std::array<double, blocks> ratios{};
            for (std::size_t b = 0; b < blocks; ++b) {
                // value = offset - ln(ratio) / L - adjustment
                const double value = (is_a ? values.a : values.c)[b][j];
                // Solving for the ratio gives exp(L (offset - adjustment - value)). A value equal
                // to offset - adjustment gives ratio 1, so the signal equals the reference, 50000.
                ratios[b] = std::exp(path * (offset - adjustment - value));
            }
            lines[line] = counts_for(ratios);
            // Reports what the rounded counts decode to, which can differ slightly from the
            // requested value.
            if (decoded) {
                for (std::size_t b = 0; b < blocks; ++b) {
                    (is_a ? (*decoded)[b].a : (*decoded)[b].c)[j] =
                        calibrated_value(offset, lines[line].reference, lines[line].signals[b], path, adjustment);
                }
            }
        }
    }

    std::vector<std::uint8_t> out;
    out.reserve(flt_reader::frame_size);
    out.insert(out.end(), {0x00, 0xFF, 0x00, 0xFF});
    put_little_endian(out, frame_length, 2);
    // Six BCD digits, units first.
    std::uint32_t serial = static_cast<std::uint32_t>(dev.serial);
    // Example: serial 123456 gives pairs 56, 34, 12, written as bytes 0x56, 0x34, 0x12, which
    // bcd_serial reads back as 123456.
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t pair = serial % 100;
        serial /= 100;
        out.push_back(static_cast<std::uint8_t>((pair / 10) << 4 | pair % 10));
    }
    out.push_back(values.model_byte);
    out.insert(out.end(), 8, 0x00);  // four kept words
    for (std::size_t b = 0; b < blocks; ++b) {
        put_little_endian(out, values.time_words[b], 2);
        // Each block holds its time word followed by all 18 lines' signals, in line order.
        for (const line_counts& line : lines) put_count(out, line.signals[b]);
    }
    for (const line_counts& line : lines) put_count(out, line.reference);
    put_little_endian(out, int_counts, 2);
    std::uint32_t sum = 0;
    // Sums every byte written so far, the registration included: the 634 bytes the reader sums
    // from record_start to checksum_end, kept to 16 bits.
    for (std::uint8_t byte : out) sum += byte;
    put_little_endian(out, sum & 0xFFFF, 2);
    // The pad byte, read but not checked by the reader.
    out.push_back(0x00);
    return out;
}

}  // namespace brinmar
