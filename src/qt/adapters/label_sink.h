#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QColor>
#include <QString>

#include "ui/text_sink.h"

class QLabel;
class QWidget;

namespace brinmar::qt {

// A text sink that hands each text to a widget: a label's text, a window's
// title, a status bar's message. The widget must outlive the sink.
class label_sink : public ui::text_sink {
public:
    // `mark` (may be empty) draws the text as needing action (true) or
    // plainly (false); it is called after each text is shown.
    explicit label_sink(std::function<void(const QString&)> show, std::function<void(bool)> mark = {})
        : show_(std::move(show)), mark_(std::move(mark)) {}

    static label_sink on_label(QLabel& label);
    // A text needing action is drawn dark on amber, bold, with the style's
    // warning sign in `sign` (a label beside it, hidden otherwise): fixed
    // colours, so that it reads alike in a light and a dark palette.
    static label_sink on_status_label(QLabel& label, QLabel& sign);
    static label_sink on_window_title(QWidget& window);

    // The colours of a text needing action.
    static const QColor needing_action_background;
    static const QColor needing_action_text;

    void set_text(const std::string& text) override;
    void set_text_needing_action(const std::string& text) override;

private:
    std::function<void(const QString&)> show_;
    std::function<void(bool)> mark_;
};

}  // namespace brinmar::qt
