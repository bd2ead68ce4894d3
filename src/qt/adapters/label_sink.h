#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QString>

#include "ui/text_sink.h"

class QLabel;
class QWidget;

namespace brinmar::qt {

// A text sink that hands each text to a widget: a label's text, a window's
// title, a status bar's message. The widget must outlive the sink.
class label_sink : public ui::text_sink {
public:
    explicit label_sink(std::function<void(const QString&)> show) : show_(std::move(show)) {}

    static label_sink on_label(QLabel& label);
    static label_sink on_window_title(QWidget& window);

    void set_text(const std::string& text) override;

private:
    std::function<void(const QString&)> show_;
};

}  // namespace brinmar::qt
