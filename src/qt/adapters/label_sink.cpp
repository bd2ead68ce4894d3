#include "qt/adapters/label_sink.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QWidget>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

label_sink label_sink::on_label(QLabel& label) {
    return label_sink([&label](const QString& text) { label.setText(text); });
}

label_sink label_sink::on_window_title(QWidget& window) {
    return label_sink([&window](const QString& text) { window.setWindowTitle(text); });
}

void label_sink::set_text(const std::string& text) { show_(to_qstring(text)); }

}  // namespace brinmar::qt
