/*
 * Checks the built-in correction table directly: its row count and 0.1 nm spacing from 400 to 755
 * nm, the exact coefficients of selected rows, and where three of its columns reach their smallest
 * and largest values. Rows are found by an index computed from a wavelength, which works only
 * because the table is dense and ascending. A default-constructed HYP_Data is expected to carry a
 * tsc_table of the same length.
 */
#include "data/tsc_table.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/data_set.h"

namespace brinmar {
namespace {

using mts::builtin_tsc_rows;
using mts::builtin_tsc_row_count;

TEST(TscTable, EveryTenthOfANanometreFrom400To755) {
    // 3551 = (755 - 400) / 0.1 + 1, both ends included.
    ASSERT_EQ(builtin_tsc_row_count, 3551u);
    for (std::size_t k = 0; k < builtin_tsc_row_count; ++k) {
        // A tolerance is needed because 400.0 + 0.1 * k is not exact in binary; row 1234 must lie
        // within 1e-9 of 523.4.
        EXPECT_NEAR(builtin_tsc_rows[k].wavelength, 400.0 + 0.1 * k, 1e-9) << "row " << k;
        // Each row's two temperature coefficients are equal, so TellingRows checks only
        // temp_coef_a.
        EXPECT_EQ(builtin_tsc_rows[k].temp_coef_a, builtin_tsc_rows[k].temp_coef_c) << "row " << k;
    }
    EXPECT_EQ(HYP_Data().tsc_table.size(), 3551u);
}

TEST(TscTable, TellingRows) {
    struct {
        double wavelength, saln_a, saln_c, temp;
    } rows[] = {
        {400.0, -0.000012, 0.000033, 0.0001},   {412.0, -0.000021, 0.00004, 0.00003},
        {440.0, -0.000035, 0.000025, -0.00002}, {488.0, -0.000041, 0.000009, 0.00001},
        {555.0, -0.000039, 0.000004, 0.00001},  {600.0, -0.000034, 0.000001, 0.00098},
        {650.0, -0.000009, 0.000026, 0.00001},  {676.0, -0.000038, -0.000004, -0.00005},
        {700.0, -0.000181, -0.000151, 0.0007},  {715.0, -0.000232, -0.000206, 0.00416},
        {730.0, -0.000169, -0.000135, 0.01129}, {738.0, 0.000118, 0.000156, 0.01364},
        {750.0, 0.000621, 0.000671, 0.010729636}, {755.0, 0.000772901, 0.000818, 0.008529636},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.wavelength);
        // Rounding instead of truncating keeps a product that lands just under a whole number from
        // picking the row before; 738.0 gives index 3380.
        const auto& row = builtin_tsc_rows[static_cast<std::size_t>(std::lround((r.wavelength - 400.0) * 10))];
        EXPECT_EQ(row.wavelength, r.wavelength);
        EXPECT_EQ(row.saln_coef_a, r.saln_a);
        EXPECT_EQ(row.saln_coef_c, r.saln_c);
        EXPECT_EQ(row.temp_coef_a, r.temp);
    }
}

TEST(TscTable, Bounds) {
    const auto* begin = builtin_tsc_rows;
    const auto* end = builtin_tsc_rows + builtin_tsc_row_count;
    struct bound {
        const char* column;
        double mts::tsc_data::*member;
        double min, min_at, max, max_at;
    } bounds[] = {
        {"saln_coef_a", &mts::tsc_data::saln_coef_a, -0.000239, 721.0, 0.000772901, 755.0},
        {"saln_coef_c", &mts::tsc_data::saln_coef_c, -0.000212, 721.0, 0.000818, 755.0},
        {"temp_coef_a", &mts::tsc_data::temp_coef_a, -0.00009, 681.0, 0.01364, 738.0},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.column);
        const auto by = [&b](const mts::tsc_data& x, const mts::tsc_data& y) { return x.*b.member < y.*b.member; };
        // std::minmax_element returns the first smallest and the last largest element, so on ties
        // min_at is the lowest such wavelength and max_at the highest.
        const auto [low, high] = std::minmax_element(begin, end, by);
        EXPECT_EQ((*low).*b.member, b.min);
        EXPECT_NEAR(low->wavelength, b.min_at, 1e-9);
        EXPECT_EQ((*high).*b.member, b.max);
        EXPECT_NEAR(high->wavelength, b.max_at, 1e-9);
    }
}

}  // namespace
}  // namespace brinmar
