#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "instrument/acr_helper.h"
#include "instrument/devfile.h"

namespace brinmar::testing {

// A continuous-spectrum calibration with n channels and three temperature
// bins (10, 20, 30 degrees C), built in memory so decoder tests do not depend
// on the parser. Channel k: c offset 0.1 + 0.01 k, a offset 0.05 + 0.01 k;
// compensation at bin j: c 0.001 (j + 1) + 0.0001 k, a 0.002 (j + 1) + 0.0001 k.
inline devfile hyp_calibration(int n, std::int32_t serial = 7) {
    devfile dev;
    dev.model = 0;
    dev.serial = serial;
    dev.baud_rate = 115200;
    dev.path_length = 0.25;
    dev.num_tempbins = 3;
    dev.temp_bins = {10.0, 20.0, 30.0};
    for (int k = 0; k < n; ++k) {
        dev.c_wl.push_back(400.0 + 4.0 * k);
        dev.a_wl.push_back(400.5 + 4.0 * k);
        dev.c_offsets.push_back(0.1 + 0.01 * k);
        dev.a_offsets.push_back(0.05 + 0.01 * k);
        for (int j = 0; j < 3; ++j) dev.temp_adjustments_c.push_back(0.001 * (j + 1) + 0.0001 * k);
        for (int j = 0; j < 3; ++j) dev.temp_adjustments_a.push_back(0.002 * (j + 1) + 0.0001 * k);
    }
    return dev;
}

// A nine-channel calibration with three temperature bins (10, 20, 30 degrees
// C) and a 0.25 m path, built in memory. Its channel lines come in the order
// `lines` gives ("a676" is an a line at 676 nm); by default that of
// examples/flt_example.dev, where a676 comes before a412:
//   line  0 a676   1 a412   2 a440   3 c715   4 a488   5 c412
//   line  6 a510   7 c440   8 a532   9 c488  10 a555  11 c510
//   line 12 a650  13 c532  14 a715  15 c555  16 c650  17 c676
// Sorted channel k (the k-th shortest wavelength of its tube): a offset
// 0.05 + 0.01 k, c offset 0.1 + 0.01 k; compensation at bin j: a
// 0.002 (j + 1) + 0.0001 k, c 0.001 (j + 1) + 0.0001 k.
inline devfile flt_calibration(std::int32_t serial = 217,
                               const std::vector<std::string>& lines = {"a676", "a412", "a440", "c715", "a488", "c412",
                                                                        "a510", "c440", "a532", "c488", "a555", "c510",
                                                                        "a650", "c532", "a715", "c555", "c650", "c676"}) {
    devfile dev;
    dev.model = 1;
    dev.model_name = "FLT";
    dev.serial = serial;
    dev.baud_rate = 19200;
    dev.path_length = 0.25;
    dev.num_tempbins = 3;
    dev.temp_bins = {10.0, 20.0, 30.0};
    for (const std::string& line : lines) {
        const bool is_a = line[0] == 'a';
        dev.column_kinds.push_back(is_a ? 1 : 0);
        (is_a ? dev.flt_a_wl : dev.flt_c_wl).push_back(std::stod(line.substr(1)));
    }
    auto order = [](const std::vector<double>& wavelengths) {
        std::vector<std::int32_t> o(wavelengths.size());
        std::iota(o.begin(), o.end(), 0);
        std::stable_sort(o.begin(), o.end(), [&](int l, int r) { return wavelengths[l] < wavelengths[r]; });
        return o;
    };
    dev.a_order = order(dev.flt_a_wl);
    dev.c_order = order(dev.flt_c_wl);
    dev.flt_a_offsets.resize(dev.flt_a_wl.size());
    dev.flt_c_offsets.resize(dev.flt_c_wl.size());
    dev.flt_adjust_a.resize(3 * dev.flt_a_wl.size());
    dev.flt_adjust_c.resize(3 * dev.flt_c_wl.size());
    for (std::size_t k = 0; k < dev.a_order.size(); ++k) {
        const auto at = static_cast<std::size_t>(dev.a_order[k]);
        dev.a_wl.push_back(dev.flt_a_wl[at]);
        dev.a_offsets.push_back(0.05 + 0.01 * k);
        dev.flt_a_offsets[at] = dev.a_offsets.back();
        for (int j = 0; j < 3; ++j) {
            dev.temp_adjustments_a.push_back(0.002 * (j + 1) + 0.0001 * k);
            dev.flt_adjust_a[3 * at + j] = dev.temp_adjustments_a.back();
        }
    }
    for (std::size_t k = 0; k < dev.c_order.size(); ++k) {
        const auto at = static_cast<std::size_t>(dev.c_order[k]);
        dev.c_wl.push_back(dev.flt_c_wl[at]);
        dev.c_offsets.push_back(0.1 + 0.01 * k);
        dev.flt_c_offsets[at] = dev.c_offsets.back();
        for (int j = 0; j < 3; ++j) {
            dev.temp_adjustments_c.push_back(0.001 * (j + 1) + 0.0001 * k);
            dev.flt_adjust_c[3 * at + j] = dev.temp_adjustments_c.back();
        }
    }
    return dev;
}

// Keeps every text a reader shows, per label, in order.
struct recording_status : ACR_Helper {
    std::map<std::string, std::vector<std::string>> shown;
    void show_progress(const std::string& t) override { shown["progress"].push_back(t); }
    void show_internal_temp(const std::string& t) override { shown["internal"].push_back(t); }
    void show_external_temp(const std::string& t) override { shown["external"].push_back(t); }
    void show_serial(const std::string& t) override { shown["serial"].push_back(t); }
    void show_time_stamp(const std::string& t) override { shown["time"].push_back(t); }
    std::string last(const std::string& label) const {
        auto it = shown.find(label);
        return it == shown.end() || it->second.empty() ? std::string() : it->second.back();
    }
};

}  // namespace brinmar::testing
