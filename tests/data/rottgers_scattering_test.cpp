#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/data_set.h"
#include "data/rottgers_scattering.h"
#include "data_set_fixtures.h"

namespace brinmar {
namespace {

using testing::record;

// Expected values by hand from the closed form, with A = k sign(a_ref) |a_ref|^p:
//   term = (a_ref - A) (c/e_c - a) / (c_ref/e_c - A)
// e.g. the first case: A = 0.212 * 0.1^1.135 = 0.0155358801; (0.1 - A) * (2/0.56 - 0.5)
// / (0.6/0.56 - A) = 0.0844641199 * 3.0714285714 / 1.0558926913 = 0.2456930645.
TEST(RottgersScattering, ClosedFormOnATableOfCases) {
    struct {
        const char* name;
        double a_ref, c_ref, a, c, acceptance;
        double reference_absorption, term;
    } cases[] = {
        {"the paper's acceptance", 0.1, 0.6, 0.5, 2.0, 0.56, 0.0155358801025, 0.245693064499},
        {"at the reference channel itself", 0.05, 0.3, 0.05, 0.3, 0.56, 0.00707402867384, 0.0394403513989},
        {"negative reference a keeps its sign", -0.01, 0.4, 0.2, 1.0, 0.56, -0.0011385074083, -0.0196412072296},
        {"an acceptance of 1 leaves c as measured", 0.1, 0.6, 0.5, 2.0, 1.0, 0.0155358801025, 0.216773238139},
        {"no absorption at the reference, no term", 0.0, 0.5, 0.3, 1.3, 0.56, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rottgers_settings s;
        s.acceptance = c.acceptance;
        EXPECT_NEAR(rottgers_reference_absorption(c.a_ref, s), c.reference_absorption, 1e-12);
        EXPECT_NEAR(rottgers_scattering_term(c.a_ref, c.c_ref, c.a, c.c, s), c.term, 1e-12);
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
    EXPECT_NEAR(got.a[0], 0.5 - 0.245693064499, 1e-12);
    EXPECT_NEAR(got.a[1], 0.1 - (0.1 - 0.0155358801025) * (0.6 / 0.56 - 0.1) / (0.6 / 0.56 - 0.0155358801025), 1e-12);
    EXPECT_EQ(got.c, d.records[0].c);
    EXPECT_EQ(d.corrected_series(0, true)[0], got.a[0]);
}

}  // namespace
}  // namespace brinmar
