#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "qt/adapters/modal_loop.h"
#include "ui/message_box.h"

class QWidget;

namespace brinmar::qt {

// The default title of a box shown without one: the application's name.
inline constexpr const char* application_title = "Brinmar";

// Message boxes on QMessageBox, modal to `parent` (or to the whole
// application when null). The text is shown as plain text, never as markup.
// Escape and the close box answer as message_box.h says; a box offering
// neither cancel nor ok ignores them.
class qt_message_boxes : public ui::message_boxes {
public:
    explicit qt_message_boxes(QWidget* parent = nullptr) : parent_(parent) {}

    ui::answer show(const std::string& text, const std::string& title, ui::buttons offered) override;
    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    QWidget* parent_;
    modal_loop loop_;
};

}  // namespace brinmar::qt
