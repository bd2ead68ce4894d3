// SPDX-License-Identifier: GPL-3.0-or-later
// Any file content, opened the way users open files: the parser either
// succeeds with a data set whose lists agree in size, or throws the one
// failure type and changes nothing it promised to keep.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "data/ctd_data.h"
#include "data/data_set.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"

namespace brinmar::fuzz {

namespace {

void check_records(const HYP_Data& d) {
    check(d.a_wl.size() == d.c_wl.size(), "as many a as c wavelengths");
    for (const auto& record : d.records)
        check(record.a.size() == d.a_wl.size() && record.c.size() == d.c_wl.size(),
              "a record has one value per wavelength");
    check(d.onboard_per_line.rows.size() == d.records.size() && d.ctd_per_line.rows.size() == d.records.size(),
          "one onboard and one CTD row per record");
    for (const auto& record : d.water_records)
        check(record.a.size() == d.a_wl.size() && record.c.size() == d.c_wl.size(),
              "a water record has one value per wavelength");
    if (!d.water_records.empty())
        check(d.water_a.size() == d.a_wl.size() && d.water_c.size() == d.c_wl.size(),
              "one water blank value per wavelength");
}

// What a user does next with a loaded file: correct it, plot a channel, save
// it. Refusals are failures; anything else would be a fault.
void use(HYP_Data& d) {
    if (d.records.empty()) return;
    const std::size_t last = d.records.size() - 1;
    d.do_temp = d.do_saln = true;
    d.const_temp = 21.0;
    d.const_saln = 17.0;
    d.do_water = d.water_loaded;
    d.do_scat = true;
    d.scat_method = 1 + static_cast<int>(d.records.size() % 3);
    try {
        d.set_scat_ref(715.0);
        (void)d.correct_one_line(0);
        (void)d.correct_one_line(static_cast<int>(last));
        if (!d.a_wl.empty()) {
            check(d.corrected_series(0, true).size() == d.records.size(), "a series has one value per record");
            check(d.corrected_series(static_cast<int>(d.c_wl.size() - 1), false).size() == d.records.size(),
                  "a series has one value per record");
        }
        std::ostringstream out;
        d.write_lines(out, {0, static_cast<int>(last)}, true, false, true, true, false);
        d.write_lines(out, {}, false, true, false, false, false);
    } catch (const failure&) {
    }
}

}  // namespace

int devfile(const std::uint8_t* data, std::size_t size) {
    const input_file file("devfile", data, size);
    brinmar::devfile dev;
    try {
        dev.parse(file.path());
    } catch (const failure&) {
        return 0;
    }
    const std::size_t n = dev.a_wl.size();
    check(dev.c_wl.size() == n && dev.a_offsets.size() == n && dev.c_offsets.size() == n,
          "one wavelength and offset per channel");
    check(dev.temp_bins.size() == dev.num_tempbins && dev.temp_adjustments_a.size() == n * dev.num_tempbins &&
              dev.temp_adjustments_c.size() == n * dev.num_tempbins,
          "one compensation per channel and bin");
    for (std::size_t k = 0; k < n; ++k) {
        (void)dev.temp_adjustment(true, static_cast<int>(k), 20.0);
        (void)dev.temp_adjustment(false, static_cast<int>(k), -1e300);
    }
    return 0;
}

int data_file(const std::uint8_t* data, std::size_t size) {
    const input_file file("data", data, size);
    HYP_Data d;
    try {
        d.load_file(file.path(), false);
    } catch (const failure&) {
        // A line refused part way through leaves the lines before it: the
        // program shows that partly filled set after its box, so it must
        // still hang together.
        check_records(d);
        return 0;
    }
    check_records(d);
    use(d);
    return 0;
}

int water_file(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The data sets of the seed files: the continuous-spectrum example cut
    // to twelve channels (serial 477) and the nine-channel example (217).
    const bool nine = data[0] & 1;
    ++data;
    --size;
    HYP_Data d;
    d.serial = nine ? 217 : 477;
    const std::size_t channels = nine ? 9 : 12;
    for (std::size_t k = 0; k < channels; ++k) {
        d.a_wl.push_back(400.6 + 30.1 * static_cast<double>(k));
        d.c_wl.push_back(400.0 + 30.1 * static_cast<double>(k));
    }
    for (int r = 0; r < 2; ++r) {
        d.append_record({250.0 * r, std::vector<double>(channels, 0.3), std::vector<double>(channels, 0.9)});
        d.onboard_per_line.rows.emplace_back();
        d.ctd_per_line.rows.emplace_back();
    }

    const input_file file("water", data, size);
    try {
        d.load_file(file.path(), true);
    } catch (const failure&) {
    }
    check(d.records.size() == 2 && d.a_wl.size() == channels && d.c_wl.size() == channels,
          "the blank leaves the data alone");
    check_records(d);
    use(d);
    return 0;
}

int ctd_file(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Column numbers as a user may type them: 0 to 9, and one below 1.
    const auto column = [](std::uint8_t byte) { return static_cast<int>(byte % 11) - 1; };
    const int time_col = column(data[0]), temp_col = column(data[1]), saln_col = column(data[2]),
              pres_col = column(data[3]);
    const input_file file("ctd", data + 4, size - 4);
    CTD_Data ctd;
    try {
        ctd.load(file.path(), time_col, temp_col, saln_col, pres_col);
    } catch (const failure&) {
        return 0;
    }
    if (ctd.rows.empty()) return 0;

    // Merged onto records, as "Merge CTD" does.
    HYP_Data d;
    d.a_wl = {400.0};
    d.c_wl = {400.0};
    for (int r = 0; r < 3; ++r) d.append_record({1000.0 * r, {0.1}, {0.2}});
    d.ctd_file = ctd;
    d.ctd_loaded = true;
    try {
        d.merge_ctd();
    } catch (const failure&) {
        return 0;
    }
    check(d.ctd_per_line.rows.size() == d.records.size(), "one CTD row per record after merging");
    return 0;
}

}  // namespace brinmar::fuzz
