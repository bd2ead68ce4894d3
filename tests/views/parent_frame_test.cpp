#include "views/parent_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <deque>

#include "data/data_set.h"

namespace brinmar {
namespace {

// A frame that only draws: the other three notifications come from the base.
class drawing_frame : public TFr_ParentFrame {
public:
    using TFr_ParentFrame::TFr_ParentFrame;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

TEST(ParentFrame, AFrameAcceptsEveryNotificationItDoesNotOverride) {
    HYP_Data data;
    drawing_frame frame("TimeGraph0");
    frame.set_live(false);
    frame.attach_data(&data);
    frame.attach_data(nullptr);
    frame.set_live(true);
    frame.new_data();
    frame.refresh();
    EXPECT_EQ(frame.refreshes, 1);
    EXPECT_EQ(frame.name(), "TimeGraph0");
}

TEST(ParentFrame, NearestIndexKeepsTheFirstOfEquallyNearElements) {
    const std::deque<double> wavelengths = {400.0, 500.0, 600.0, 500.0};
    struct {
        double x;
        int index;
    } const cases[] = {
        {450.0, 0},    // as near to 400 as to 500
        {450.5, 1},
        {500.0, 1},    // 500 twice: the first
        {10000.0, 2},
        {-5.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TFr_ParentFrame::nearest_index(c.x, wavelengths), c.index) << c.x;
}

}  // namespace
}  // namespace brinmar
