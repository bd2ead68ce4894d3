/*
 * Checks the button-set type of the message box: a set built with | holds exactly the buttons
 * named, whatever order they were named in, and two sets of the same buttons compare equal.
 */
#include "ui/message_box.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace brinmar {
namespace {

using ui::button;

TEST(MessageBoxButtons, ASetHoldsExactlyTheButtonsNamed) {
    // The seven buttons every case is tested against, so each set is checked both for what it
    // holds and for what it lacks.
    constexpr button all[] = {button::ok,    button::cancel, button::yes,   button::no,
                              button::abort, button::retry,  button::ignore};
    // Each case pairs a set built with | and the buttons it must hold; the yes-no-cancel list is
    // written in another order than its set, since membership has no order.
    struct {
        const char* name;
        ui::buttons offered;
        std::vector<button> held;
    } cases[] = {
        {"ok", button::ok, {button::ok}},
        {"ok cancel", button::ok | button::cancel, {button::ok, button::cancel}},
        {"yes no cancel", button::yes | button::no | button::cancel, {button::cancel, button::yes, button::no}},
        {"abort retry ignore", button::abort | button::retry | button::ignore,
         {button::abort, button::retry, button::ignore}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const button b : all) {
            const bool expected = std::find(c.held.begin(), c.held.end(), b) != c.held.end();
            EXPECT_EQ(c.offered.contains(b), expected) << "button " << static_cast<int>(b);
        }
    }
    EXPECT_EQ(button::cancel | button::ok, button::ok | button::cancel) << "a set has no order";
}

}  // namespace
}  // namespace brinmar
