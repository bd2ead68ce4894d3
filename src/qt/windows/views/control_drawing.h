#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"
#include "qt/adapters/qt_plot.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace brinmar::qt {

// Draws a control's model state into its widget. Signals are blocked while
// drawing, so a drawn value never comes back as the user's input.
void draw(QScrollBar& widget, const scroll_bar& state);
void draw(QLabel& widget, const label& state);
void draw(QCheckBox& widget, const check_box& state);
void draw(QPushButton& widget, const push_button& state);

// Keeps a label as wide as `widest` so that texts of changing length do not
// shift the controls beside it.
void reserve_width(QLabel& widget, const char* widest);

// The plot of a view, made before the view's model, which draws on it from
// its constructor (base-from-member). It is laid out as a child of the view
// and destroyed after the model, which unhooks its callbacks then.
struct view_plot {
    qt_plot plot;
};

// Runs the view's drawing of its controls when it goes out of scope, also
// when the model's operation left through a failure: the controls then show
// what the model had reached.
template <typename View>
class draw_controls_after {
public:
    explicit draw_controls_after(View& view) : view_(view) {}
    ~draw_controls_after() { view_.draw_controls(); }
    draw_controls_after(const draw_controls_after&) = delete;
    draw_controls_after& operator=(const draw_controls_after&) = delete;

private:
    View& view_;
};

}  // namespace brinmar::qt
