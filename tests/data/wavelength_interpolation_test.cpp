// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "data/data_set.h"
#include "data/wavelength_interpolation.h"
#include "data_set_fixtures.h"

namespace brinmar {
namespace {

TEST(WavelengthInterpolation, CAtTheAWavelengthsOnATableOfCases) {
    // c channels 0.6 nm below the a channels, as in our device file.
    const std::vector<double> wl = {399.4, 403.7, 408.0}, c = {1.0, 1.43, 1.0};
    const struct {
        const char* name;
        double nm, expected;  // by hand: c(first) + (nm - wl(first)) / 4.3 * (c(second) - c(first))
    } cases[] = {
        {"between two channels", 400.0, 1.06},        // 1 + 0.6 / 4.3 * 0.43
        {"on a channel", 403.7, 1.43},
        {"between the last two", 404.3, 1.37},        // 1.43 - 0.6 / 4.3 * 0.43
        {"beyond the last, carried on", 408.6, 0.94},  // 1 - 0.6 / 4.3 * 0.43
        {"below the first, carried back", 398.8, 0.94},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(value_at_wavelength(wl, c, k.nm), k.expected, 1e-12);
    }
    EXPECT_EQ(value_at_wavelength(std::vector<double>{555.0}, std::vector<double>{0.7}, 600.0), 0.7);
}

// Röttgers' method with c 0.6 nm below a and falling 0.002 1/m per nm:
// c(555) = 2 - 0.002 * 0.6 = 1.9988, c(715) = 1.68 - 0.0012 = 1.6788.
// A = 0.212 * 0.1^1.135 = 0.0155358801025;
// a(555) = 0.5 - (0.1 - A) (1.9988 / 0.56 - 0.5) / (1.6788 / 0.56 - 0.1) = 0.4105392351
// (c taken by index instead would give 0.410542927202).
TEST(WavelengthInterpolation, RottgersTakesCAtTheAWavelengths) {
    HYP_Data d = testing::data_set_with({555.0, 715.0});
    d.c_wl = {554.4, 714.4};
    d.records.push_back(testing::record(0, {0.5, 0.1}, {2.0, 1.68}));
    d.do_scat = true;
    d.scat_method = 4;
    d.set_scat_ref(715.0);
    const hyp_data got = d.correct_one_line(0);
    EXPECT_NEAR(got.a[0], 0.4105392351, 1e-10);
    EXPECT_NEAR(got.a[1], 0.0155358801025, 1e-12);
    EXPECT_EQ(got.c, d.records[0].c);
    EXPECT_EQ(d.corrected_series(0, true)[0], got.a[0]);
    EXPECT_EQ(d.corrected_series(1, true)[0], got.a[1]);
    // The proportional method keeps the pairing the program has always used.
    d.scat_method = 2;
    const double a_ref = 0.1, c_ref = 1.68;  // the channels nearest 715 nm
    EXPECT_NEAR(d.correct_one_line(0).a[0], 0.5 - a_ref * (2.0 - 0.5) / (c_ref - a_ref), 1e-12);
}

}  // namespace
}  // namespace brinmar
