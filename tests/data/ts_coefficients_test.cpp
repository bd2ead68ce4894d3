#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/data_set.h"
#include "data_set_fixtures.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

TEST(TsCoefficients, LastRowNotAboveTheChannel) {
    struct {
        double channel, row;
    } cases[] = {
        {412.35, 412.3},
        {412.3, 412.3},
        {399.5, 400.0},  // below the table: its first row
        {760.0, 755.0},  // above: its last row
        {715.0, 715.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const HYP_Data d = testing::data_set_with({c.channel});
        ASSERT_EQ(d.tsc_a.size(), 1u);
        EXPECT_NEAR(d.tsc_a[0].wavelength, c.row, 1e-9);
        EXPECT_NEAR(d.tsc_c[0].wavelength, c.row, 1e-9);
    }
}

TEST(TsCoefficients, NineChannelTemperatureCoefficients) {
    const HYP_Data d =
        testing::data_set_with({412, 440, 488, 510, 532, 555, 600, 676, 715}, HYP_Data::flt_kind);
    struct {
        std::size_t channel;
        double temp;
    } cases[] = {
        {0, 0.0001}, {1, 0.0}, {3, 0.0002}, {7, -0.0001}, {8, 0.0029},
        // 600 nm is not in the meter's table: sum over k of M A/W exp(-(600-C)^2 / 2W^2)
        // over the twelve bands = 0.0009982719014242684.
        {6, 0.0009982719014242684},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(d.a_wl[c.channel]);
        EXPECT_NEAR(d.tsc_a[c.channel].temp_coef_a, c.temp, 1e-15);
        EXPECT_NEAR(d.tsc_c[c.channel].temp_coef_c, c.temp, 1e-15);
    }
    // Salinity stays with the table row of 715.0 nm.
    EXPECT_EQ(d.tsc_a[8].saln_coef_a, -0.000232);
    EXPECT_EQ(d.tsc_c[8].saln_coef_c, -0.000206);
}

TEST(TsCoefficients, NineChannelRowsThatTheWholeNanometreCannotServe) {
    HYP_Data d;
    d.kind = HYP_Data::flt_kind;
    d.a_wl = {412.5};
    d.c_wl = {412.0};
    try {
        d.assign_ts_coefficients();
        FAIL() << "a 412.5 a channel beside a 412.0 c channel was accepted";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "grumble grumble");
    }
}

TEST(TsCoefficients, AssigningAgainReplacesTheRows) {
    HYP_Data d = testing::data_set_with({412, 555});
    d.assign_ts_coefficients();
    EXPECT_EQ(d.tsc_a.size(), 2u);
    EXPECT_EQ(d.tsc_c.size(), 2u);
}

}  // namespace
}  // namespace brinmar
