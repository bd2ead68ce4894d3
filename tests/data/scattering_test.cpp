/*
 * Checks how set_scat_ref picks the scattering reference. It takes the channel nearest to the
 * requested wavelength in the a and c tubes separately, and on an exact tie it takes the lower
 * index. A request far from every channel keeps the earlier choice. Before any wavelengths exist
 * it throws a failure. The function returns the chosen a channel's wavelength; the c channel's is
 * kept in scat_ref_wl_c.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/data_set.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

TEST(ScatteringReference, NearestChannelOfEachTube) {
    HYP_Data d;
    struct {
        const char* name;
        std::deque<double> a_wl, c_wl;
        double requested;
        int ref_a, ref_c;
        double returned;
    } cases[] = {
        // 716.3 is 1.3 away against 2.9 for 712.1; 713.0 is 2.0 away against 2.2 for 717.2.
        {"each tube its own channel", {700.0, 712.1, 716.3}, {700.0, 713.0, 717.2}, 715.0, 2, 1, 716.3},
        {"exactly between two channels: the lower index", {710.0, 720.0}, {710.0, 720.0}, 715.0, 0, 0, 710.0},
        {"below every channel", {420.0, 440.0}, {420.0, 440.0}, 300.0, 0, 0, 420.0},
    };
    // One data set serves every case; each case sets both wavelength lists anew before choosing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.a_wl = c.a_wl;
        d.c_wl = c.c_wl;
        // The return value is the a tube's chosen wavelength: 716.3 in the first case, although
        // 713.0 is chosen in the c tube.
        EXPECT_EQ(d.set_scat_ref(c.requested), c.returned);
        EXPECT_EQ(d.scat_ref_a, c.ref_a);
        EXPECT_EQ(d.scat_ref_c, c.ref_c);
        EXPECT_EQ(d.scat_ref_wl_c, c.c_wl[static_cast<std::size_t>(c.ref_c)]);
    }
}

TEST(ScatteringReference, RequestFarFromEveryChannelKeepsThePreviousChoice) {
    HYP_Data d;
    d.a_wl = {700.0, 715.0};
    d.c_wl = {700.0, 715.0};
    d.set_scat_ref(715);
    // Far from both channels: the wavelength and both indices chosen by the call before stay
    // unchanged.
    EXPECT_EQ(d.set_scat_ref(1e9), 715.0);
    EXPECT_EQ(d.scat_ref_a, 1);
    EXPECT_EQ(d.scat_ref_c, 1);
}

TEST(ScatteringReference, NoWavelengthsYet) {
    HYP_Data d;
    try {
        d.set_scat_ref(715);
        FAIL() << "a reference was chosen without wavelengths";
    } catch (const failure& f) {
        // The message is compared whole.
        EXPECT_STREQ(f.what(), "set_scat_ref called before wavelengths are defined.");
    }
}

}  // namespace
}  // namespace brinmar
