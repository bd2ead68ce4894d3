#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later

#include <string>
#include <vector>

#include "data/data_set.h"

namespace brinmar::testing {

// A data set with the given channel wavelengths (the same for a and c) and
// coefficients assigned, without records.
inline HYP_Data data_set_with(const std::vector<double>& wavelengths, int kind = HYP_Data::hyp_kind) {
    HYP_Data d;
    d.kind = kind;
    d.a_wl.assign(wavelengths.begin(), wavelengths.end());
    d.c_wl.assign(wavelengths.begin(), wavelengths.end());
    d.num_wl = static_cast<int>(wavelengths.size());
    d.assign_ts_coefficients();
    d.set_scat_ref(715);
    return d;
}

inline hyp_data record(double time, std::vector<double> a, std::vector<double> c) {
    return {time, std::move(a), std::move(c)};
}

// Keeps the warnings the data set gives (what the user must hear).
class warning_recorder : public GenHelper {
public:
    explicit warning_recorder(std::vector<std::string>& warnings) : warnings_(warnings) {}
    void warning(const std::string& text) override { warnings_.push_back(text); }

private:
    std::vector<std::string>& warnings_;
};

}  // namespace brinmar::testing
