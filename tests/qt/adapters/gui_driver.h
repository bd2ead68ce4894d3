#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace brinmar::testing {

// Runs `act` on the modal window of type Window once it is showing, from the
// event loop that window runs. The test calls this before the call that
// shows the window. When no such window appears the test fails and whatever
// modal window there is gets closed, so that the test does not hang.
template <typename Window>
void when_shown(std::function<void(Window&)> act, int attempts = 200) {
    QTimer::singleShot(0, [act = std::move(act), attempts] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            act(*window);
        } else if (attempts > 0) {
            when_shown<Window>(act, attempts - 1);
        } else {
            ADD_FAILURE() << "the expected modal window did not show";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
        }
    });
}

// Chooses `path` in a file dialog that is showing, as typing it would.
// QFileDialog::selectFile leaves the name box alone once it has the focus,
// and whether it has it yet depends on how soon the window was activated.
void select_file(QFileDialog& dialog, const QString& path);

// Saves a picture of `widget` as <build folder>/screenshots/<name>.png and
// returns its path.
std::string save_screenshot(QWidget& widget, const std::string& name);

}  // namespace brinmar::testing
