/*
 * Copies each control's model state into its Qt widget. The scroll bar and the check box are set
 * under a QSignalBlocker, so setting their value or checked state sends no change signal back to
 * the handlers; labels and buttons are set directly.
 */
#include "qt/windows/views/control_drawing.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

void draw(QScrollBar& widget, const scroll_bar& state) {
    const QSignalBlocker quiet(widget);
    // A Max below Min is raised to Min: Min 5 with Max 3 gives the range 5..5, and the position
    // set next is clamped into that range.
    widget.setRange(state.Min, std::max(state.Min, state.Max));
    widget.setValue(state.Position);
    widget.setVisible(state.Visible);
}

void draw(QLabel& widget, const label& state) {
    widget.setText(to_qstring(state.Caption));
    widget.setVisible(state.Visible);
}

void draw(QCheckBox& widget, const check_box& state) {
    const QSignalBlocker quiet(widget);
    widget.setChecked(state.Checked);
    widget.setVisible(state.Visible);
}

void draw(QPushButton& widget, const push_button& state) {
    widget.setEnabled(state.Enabled);
    widget.setVisible(state.Visible);
}

void reserve_width(QLabel& widget, const char* widest) {
    // The text's width in the label's own font, plus 4 pixels of slack.
    widget.setMinimumWidth(widget.fontMetrics().horizontalAdvance(QString::fromUtf8(widest)) + 4);
}

}  // namespace brinmar::qt
