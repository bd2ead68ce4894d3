#pragma once

#include <cstdint>
#include <map>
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
