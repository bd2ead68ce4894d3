#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>

#include "data/data_set.h"
#include "data/rottgers_scattering.h"
#include "data_set_fixtures.h"

namespace brinmar {
namespace {

using testing::record;

// Expected values by hand from the paper's closed form, with A = k sign(a_ref) |a_ref|^p:
//   term = (a_ref - A) (c/e_c - a) / (c_ref/e_c - a_ref),   a_p = a - term
// e.g. the first case: A = 0.212 * 0.1^1.135 = 0.0155358801; (0.1 - A) * (2/0.56 - 0.5)
// / (0.6/0.56 - 0.1) = 0.0844641199 * 3.0714285714 / 0.9714285714 = 0.2670556732.
// The 438.7 nm cases: c there is the one for which the measured a gives
// 0.366455 (clear) and 0.802324 (turbid) with the paper's denominator.
// (The earlier expectations put A into the denominator, which is the fault
// mended here: that form does not return A at the reference itself.)
TEST(RottgersScattering, ClosedFormOnATableOfCases) {
    struct {
        const char* name;
        double a_ref, c_ref, a, c, acceptance;
        double reference_absorption, term;
    } cases[] = {
        {"the paper's acceptance", 0.1, 0.6, 0.5, 2.0, 0.56, 0.0155358801025, 0.267055673205},
        {"at the reference channel itself", 0.05, 0.3, 0.05, 0.3, 0.56, 0.00707402867384, 0.0429259713262},
        {"negative reference a keeps its sign", -0.01, 0.4, 0.2, 1.0, 0.56, -0.0011385074083, -0.0194009009404},
        {"an acceptance of 1 leaves c as measured", 0.1, 0.6, 0.5, 2.0, 1.0, 0.0155358801025, 0.253392359692},
        {"no absorption at the reference, no term", 0.0, 0.5, 0.3, 1.3, 0.56, 0.0, 0.0},
        {"clear water at 438.7 nm", 0.08, 1.569, 0.484047, 2.909177, 0.56, 0.0120598802699, 0.11759188785},
        {"turbid water at 438.7 nm", 1.0, 4.994, 2.006542, 7.89965, 0.56, 0.212, 1.20421230181},
        {"turbid water, acceptance 1", 1.0, 4.994, 2.006542, 7.89965, 1.0, 0.212, 1.16268630546},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rottgers_settings s;
        s.acceptance = c.acceptance;
        EXPECT_NEAR(rottgers_reference_absorption(c.a_ref, s), c.reference_absorption, 1e-12);
        const double term = rottgers_scattering_term(c.a_ref, c.c_ref, c.a, c.c, s);
        EXPECT_NEAR(term, c.term, 1e-9 * std::max(1.0, std::abs(c.term)));
    }
}

// The paper's a_p at 438.7 nm, to the six digits the case was given with.
TEST(RottgersScattering, GivesThePapersAbsorptionAt438Nm) {
    const rottgers_settings s;
    EXPECT_NEAR(0.484047 - rottgers_scattering_term(0.08, 1.569, 0.484047, 2.909177, s), 0.366455, 5e-6);
    EXPECT_NEAR(2.006542 - rottgers_scattering_term(1.0, 4.994, 2.006542, 7.89965, s), 0.802324, 1e-5);
}

// At the reference wavelength the corrected absorption is the relation's own
// estimate, whatever the water: 0.212 a_m^1.135.
TEST(RottgersScattering, ReturnsItsOwnReferenceAbsorptionAtTheReference) {
    const struct {
        const char* name;
        double a_ref, c_ref, acceptance, expected;
    } cases[] = {
        {"clear", 0.08, 1.569, 0.56, 0.0120598802699},  // 0.212 * 0.08^1.135
        {"turbid", 1.0, 4.994, 0.56, 0.212},            // 0.212 * 1^1.135
        {"turbid, acceptance 1", 1.0, 4.994, 1.0, 0.212},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rottgers_settings s;
        s.acceptance = c.acceptance;
        EXPECT_NEAR(c.a_ref - rottgers_scattering_term(c.a_ref, c.c_ref, c.a_ref, c.c_ref, s), c.expected, 1e-12);
    }
}

TEST(RottgersScattering, IsTheFourthMethodOfTheDataSetInFilesAndPlotsAlike) {
    // 555 and 715 nm, no other correction: the values go into the closed form as measured.
    HYP_Data d = testing::data_set_with({555.0, 715.0});
    d.records.push_back(record(0, {0.5, 0.1}, {2.0, 0.6}));
    d.do_scat = true;
    d.scat_method = 4;
    d.set_scat_ref(715.0);
    const hyp_data got = d.correct_one_line(0);
    EXPECT_NEAR(got.a[0], 0.5 - 0.267055673205, 1e-12);
    EXPECT_NEAR(got.a[1], 0.0155358801025, 1e-12);  // the relation's estimate at the reference
    EXPECT_EQ(got.c, d.records[0].c);
    EXPECT_EQ(d.corrected_series(0, true)[0], got.a[0]);
}

}  // namespace
}  // namespace brinmar
