/*
 * Drives the Qt message box, failure report and label adapters as a user would. Each test queues
 * its user action with when_shown before the call that shows the box. That order is needed because
 * show and report block in the box's own event loop until a button or the close box ends it. The
 * queued action then runs inside that loop. The answers table covers which button counts when
 * Escape or the close box is used.
 */
#include "qt/adapters/qt_message_boxes.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "gui_driver.h"
#include "qt/adapters/label_sink.h"
#include "qt/adapters/qt_failure_report.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::when_shown;
using ui::button;

// Fails the test when the box was not given that button; otherwise clicking it ends the box with
// that answer.
void press(QMessageBox& box, QMessageBox::StandardButton which) {
    QAbstractButton* b = box.button(which);
    ASSERT_NE(b, nullptr);
    b->click();
}

// The key goes to the box itself, as if the box had the focus.
void escape(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }

TEST(qt_message_boxes, answers_by_the_button_pressed_or_the_way_out_taken) {
    struct case_ {
        const char* name;
        ui::buttons offered;
        std::function<void(QMessageBox&)> user;
        ui::answer expected;
    };
    // From the rows: Escape and the close box give cancel when cancel is offered, and ok when ok
    // is the only button.
    const case_ cases[] = {
        {"ok pressed", button::ok, [](QMessageBox& b) { press(b, QMessageBox::Ok); }, button::ok},
        {"cancel pressed", button::ok | button::cancel, [](QMessageBox& b) { press(b, QMessageBox::Cancel); },
         button::cancel},
        {"yes pressed", button::yes | button::no, [](QMessageBox& b) { press(b, QMessageBox::Yes); }, button::yes},
        {"retry pressed", button::abort | button::retry | button::ignore,
         [](QMessageBox& b) { press(b, QMessageBox::Retry); }, button::retry},
        {"escape with cancel offered", button::ok | button::cancel, escape, button::cancel},
        {"escape with yes, no, cancel", button::yes | button::no | button::cancel, escape, button::cancel},
        {"escape with only ok", button::ok, escape, button::ok},
        {"close box with cancel offered", button::ok | button::cancel, [](QMessageBox& b) { b.close(); },
         button::cancel},
        {"close box with only ok", button::ok, [](QMessageBox& b) { b.close(); }, button::ok},
        // QMessageBox alone would let Escape press No or Abort here.
        {"escape with yes and no is ignored", button::yes | button::no,
         [](QMessageBox& b) {
             // Escape must leave the box open here, so the case ends it by pressing No itself.
             // Without that press, show would not return.
             escape(b);
             EXPECT_TRUE(b.isVisible());
             press(b, QMessageBox::No);
         },
         button::no},
        {"close box with abort, retry, ignore is ignored", button::abort | button::retry | button::ignore,
         [](QMessageBox& b) {
             // The same holds for the close box with abort, retry and ignore: the box stays up
             // until Ignore is pressed.
             b.close();
             EXPECT_TRUE(b.isVisible());
             press(b, QMessageBox::Ignore);
         },
         button::ignore},
    };
    for (const auto& c : cases) {
        // A fresh adapter for each row, so nothing carries over from the previous answer.
        qt_message_boxes boxes;
        when_shown<QMessageBox>(c.user);
        EXPECT_EQ(boxes.show("text", "title", c.offered), c.expected) << c.name;
    }
}

TEST(qt_message_boxes, shows_the_text_as_written_under_its_title_with_the_buttons_offered) {
    struct case_ {
        const char* name;
        std::string title;
        const char* shown_title;
    };
    // An empty title gives way to the application name.
    const case_ cases[] = {{"own title", "Comm Error", "Comm Error"}, {"empty title", "", "Brinmar"}};
    for (const auto& c : cases) {
        qt_message_boxes boxes;
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        int buttons = 0;
        when_shown<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            format = box.textFormat();
            buttons = static_cast<int>(box.buttons().size());
            press(box, QMessageBox::No);
        });
        // The newline and the angle brackets check that the text is shown as written. PlainText
        // keeps "<Continue>" from being read as a tag.
        boxes.show("Device timed out.\n<Continue> waiting?", c.title, button::yes | button::no | button::cancel);
        EXPECT_EQ(title.toStdString(), c.shown_title) << c.name;
        EXPECT_EQ(text.toStdString(), "Device timed out.\n<Continue> waiting?") << c.name;
        EXPECT_EQ(format, Qt::PlainText) << c.name;
        EXPECT_EQ(buttons, 3) << c.name;
    }
}

// report blocks in the box's loop, so the queued press of Ok is what lets it return.
TEST(qt_failure_report, shows_the_text_under_the_application_title_and_returns_on_ok) {
    qt_failure_report report;
    QString title, text;
    when_shown<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        press(box, QMessageBox::Ok);
    });
    report.report("Unable to write to registry!");
    EXPECT_EQ(title, QStringLiteral("Brinmar"));
    EXPECT_EQ(text, QStringLiteral("Unable to write to registry!"));
}

// Emptying a label gives an empty QString. A non-ASCII character checks that the text reaches the
// window title unchanged.
TEST(label_sink, replaces_the_text_of_a_label_or_a_window_title) {
    QLabel label;
    auto on_label = label_sink::on_label(label);
    on_label.set_text("Waiting for data...");
    EXPECT_EQ(label.text(), QStringLiteral("Waiting for data..."));
    on_label.set_text("");
    EXPECT_EQ(label.text(), QString());

    QWidget window;
    auto caption = label_sink::on_window_title(window);
    caption.set_text("Brinmar - Ω.dev");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brinmar - Ω.dev"));
}

}  // namespace
}  // namespace brinmar::qt
