#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <ostream>
#include <utility>

#include <QLabel>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui_driver.h"

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace brinmar::testing {

// when_shown for a test that ends the showing itself: a window still open
// once `act` has run (a button that should have closed it did not) fails the
// test and is closed, so that the test goes on instead of waiting forever.
template <typename Window>
void drive(std::function<void(Window&)> act) {
    when_shown<Window>([act = std::move(act)](Window& window) {
        act(window);
        if (window.isVisible()) {
            ADD_FAILURE() << "the window is still open";
            window.close();
        }
    });
}

// Every word-wrapped label of `window` is as tall as its lines need at its
// width: none is clipped.
inline void expect_wrapped_labels_fit(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->isHidden()) continue;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().left(40).toStdString();
    }
}

}  // namespace brinmar::testing
