#include "qt/adapters/qt_message_boxes.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

struct button_pair {
    ui::button ours;
    QMessageBox::StandardButton qts;
};

constexpr button_pair button_pairs[] = {
    {ui::button::ok, QMessageBox::Ok},       {ui::button::cancel, QMessageBox::Cancel},
    {ui::button::yes, QMessageBox::Yes},     {ui::button::no, QMessageBox::No},
    {ui::button::abort, QMessageBox::Abort}, {ui::button::retry, QMessageBox::Retry},
    {ui::button::ignore, QMessageBox::Ignore},
};

// QMessageBox on its own lets Escape press a No or Abort button, or the only
// button there is; the answer contract allows only cancel, then ok, and
// otherwise no way out but a button.
class answer_box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void set_can_escape(bool can) { can_escape_ = can; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!can_escape_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (!can_escape_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool can_escape_ = true;
};

}  // namespace

ui::answer qt_message_boxes::show(const std::string& text, const std::string& title, ui::buttons offered) {
    answer_box box(parent_);
    box.setWindowTitle(title.empty() ? QString::fromLatin1(application_title) : to_qstring(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(to_qstring(text));

    QAbstractButton* escape = nullptr;
    for (const auto& pair : button_pairs) {
        if (!offered.contains(pair.ours)) continue;
        QAbstractButton* added = box.addButton(pair.qts);
        if (pair.ours == ui::button::cancel || (pair.ours == ui::button::ok && escape == nullptr)) escape = added;
    }
    box.setEscapeButton(escape);
    box.set_can_escape(escape != nullptr);

    loop_.run(box);

    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) clicked = escape;
    const auto pressed = box.standardButton(clicked);
    for (const auto& pair : button_pairs)
        if (pair.qts == pressed) return pair.ours;
    // Unreachable: exec() returns only through one of the buttons added above.
    return offered.contains(ui::button::cancel) ? ui::button::cancel : ui::button::ok;
}

}  // namespace brinmar::qt
