#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The data set the data benchmarks work on: a day at the meter's rate is
// about 100,000 records; 83 channels is the continuous-spectrum example meter.
// Temperature, salinity, water and proportional scattering corrections are on.

#include <random>
#include <utility>

#include "data/data_set.h"

namespace brinmar::bench {

inline constexpr int records = 100'000;
inline constexpr int channels = 83;

inline HYP_Data& day_data_set() {
    static HYP_Data d = [] {
        HYP_Data d;
        d.kind = HYP_Data::hyp_kind;
        d.data_file = "bench.dat";
        for (int k = 0; k < channels; ++k) {
            d.a_wl.push_back(400.6 + 4.3 * k);
            d.c_wl.push_back(400.0 + 4.3 * k);
            d.water_a.push_back(0.001 * k);
            d.water_c.push_back(0.002 * k);
        }
        d.num_wl = channels;
        d.assign_ts_coefficients();
        d.set_scat_ref(715);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int i = 0; i < records; ++i) {
            hyp_data r{250.0 * i, {}, {}};
            for (int k = 0; k < channels; ++k) {
                r.a.push_back(0.3 + noise(random));
                r.c.push_back(0.9 + noise(random));
            }
            d.records.push_back(std::move(r));
        }
        d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
        d.water_loaded = true;
        d.water_file = "bench.wcf";
        d.scat_method = 2;
        d.factory_temp = 20.6;
        d.const_temp = 12.0;
        d.const_saln = 34.0;
        d.water_temp = 19.0;
        return d;
    }();
    return d;
}

}  // namespace brinmar::bench
