/*
 * Adapts the core's text sink to Qt widgets. Each factory wraps a widget reference in a show
 * function, and the status-label factory adds a mark function that switches the label between a
 * plain look and a needing-action look, together with a warning-sign label beside it. Both setters
 * show the text first and then mark it, when a mark function is present.
 */
#include "qt/adapters/label_sink.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

// Amber and near-black: a contrast of about 11 to 1, whatever the palette
// around them.
const QColor label_sink::needing_action_background{255, 193, 7};
const QColor label_sink::needing_action_text{20, 20, 20};

label_sink label_sink::on_label(QLabel& label) {
    // The lambda holds the label by reference, so the label must outlive the sink.
    return label_sink([&label](const QString& text) { label.setText(text); });
}

// The sign starts hidden, matching the plain state that autoFillBackground starts in.
label_sink label_sink::on_status_label(QLabel& label, QLabel& sign) {
    sign.hide();
    return label_sink([&label](const QString& text) { label.setText(text); },
                      [&label, &sign](bool needs_action) {
                          // autoFillBackground serves as the record of the current state, so a
                          // repeat call for the same state changes nothing; it must be updated
                          // last, below.
                          if (needs_action == label.autoFillBackground()) return;
                          if (needs_action) {
                              QPalette colours = label.palette();
                              colours.setColor(QPalette::Window, needing_action_background);
                              colours.setColor(QPalette::WindowText, needing_action_text);
                              label.setPalette(colours);
                              QFont bold = label.font();
                              bold.setBold(true);
                              label.setFont(bold);
                              // The sign is one and a half text lines high, e.g. a 16-pixel line
                              // gives a 24-pixel icon.
                              const int size = label.fontMetrics().height() * 3 / 2;
                              sign.setPixmap(label.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
                          } else {
                              // The window's own palette and font again.
                              label.setPalette(QPalette());
                              label.setFont(QFont());
                          }
                          label.setAutoFillBackground(needs_action);
                          sign.setVisible(needs_action);
                      });
}

label_sink label_sink::on_window_title(QWidget& window) {
    return label_sink([&window](const QString& text) { window.setWindowTitle(text); });
}

// A plain text clears any needing-action look left by an earlier text.
void label_sink::set_text(const std::string& text) {
    show_(to_qstring(text));
    if (mark_) mark_(false);
}

void label_sink::set_text_needing_action(const std::string& text) {
    show_(to_qstring(text));
    if (mark_) mark_(true);
}

}  // namespace brinmar::qt
