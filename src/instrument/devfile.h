#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brinmar {

// The meter's factory calibration, read from its device file (.dev).
//
// Two layouts exist: the continuous-spectrum model (first line "HYP", model 0)
// and the nine-channel model (first line "FLT", model 1). After a successful
// parse, a_wl, c_wl, a_offsets and c_offsets hold N entries each (N from the
// file, or 9), temp_bins holds num_tempbins entries and each compensation
// table holds N * num_tempbins entries, channel-major: channel k, bin j is at
// k * num_tempbins + j. Continuous-spectrum lists keep file order; nine-channel
// a_wl and c_wl are sorted ascending and the other lists follow them.
//
// Its tables are read for every channel of every record, so they are kept
// contiguous. A devfile is parsed once; a second file needs a fresh object.
class devfile {
public:
    // Reads the file at path. Throws brinmar::failure with the user-facing
    // text on every refusal; the object is then partly filled and unusable.
    void parse(const std::string& path);

    // The temperature-compensation value (1/m) of channel `channel` (index into
    // a_wl when is_a, else c_wl) at an internal temperature in degrees C:
    // exact at a bin, interpolated between bins, held at the first bin below
    // the table and at the last bin above it.
    double temp_adjustment(bool is_a, int channel, double temperature) const;

    // The same lookup in two steps, for decoders that take every channel of a
    // record at one temperature: where the temperature falls among the bins,
    // then the value of a channel there.
    struct temp_position {
        std::size_t bin = 0;  // the bin whose value is taken, or the lower of two
        double weight = 0.0;  // towards bin + 1, when between two bins
        bool between = false;
    };
    temp_position locate_temp(double temperature) const;
    double temp_adjustment(bool is_a, int channel, const temp_position& at) const {
        const auto& table = is_a ? temp_adjustments_a : temp_adjustments_c;
        const std::size_t base = static_cast<std::size_t>(channel) * num_tempbins + at.bin;
        assert(channel >= 0 && base + (at.between ? 1 : 0) < table.size());
        const double low = table[base];
        return at.between ? low + at.weight * (table[base + 1] - low) : low;
    }

    std::int32_t serial = 0;
    std::int32_t header_number = 0;
    float factory_temp = 0.0f;  // degrees C
    std::int32_t baud_rate = 0;
    std::uint32_t num_tempbins = 0;
    std::array<float, 2> header_pair{};
    std::string model_name;
    std::string file_path;
    double path_length = 0.0;  // metres: a and c come out per unit of it
    bool factory_temp_missing = false;
    std::vector<double> temp_bins;      // degrees C, file order
    std::vector<std::string> lines;    // every line read, without its line end
    std::int32_t model = 0;            // 0 continuous-spectrum, 1 nine-channel
    std::vector<double> temp_adjustments_a;
    std::vector<double> temp_adjustments_c;
    std::vector<double> flt_adjust_a, flt_adjust_c;  // nine-channel, file order
    std::vector<double> c_wl, a_wl;                  // nm
    std::vector<std::int32_t> a_order, c_order;      // nine-channel: sorted i -> file position
    std::vector<double> flt_c_wl, flt_a_wl;          // nine-channel, file order
    std::vector<double> c_offsets, a_offsets;
    std::vector<double> flt_a_offsets, flt_c_offsets;  // nine-channel, file order
    std::vector<std::uint8_t> column_kinds;  // nine-channel, per channel line: 1 a, 0 c
};

// Model of a device file from the first three characters of its first line,
// case-insensitive: 1 for "HYP", 0 for "FLT", 9999999 for anything else or a
// file that cannot be opened.
int device_file_model(const std::string& path);

}  // namespace brinmar
