/*
 * These tests check the schedule window against its TF_Schedule model, using a manual clock, a
 * scripted folder chooser, scripted message boxes and an in-memory settings store. The fixture
 * shows the window directly, and tests call timer_tick by hand instead of waiting for Timer1. So
 * every previewed time follows from the clock's fixed start plus the typed sample length. Setting
 * a schedule stops the preview timer and swaps the Set and Stop buttons, and stopping swaps them
 * back. Activation events sent directly check that the stored folder returns on activation, while
 * the activation that ends a folder choice keeps the chosen folder.
 */
#include "qt/windows/dialogs/schedule_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

// 18 March 2010, 14:05:09 (the fake clock's local time is UTC).
constexpr std::time_t start = 1268921109;

// Selecting and deleting first makes the new text replace the old rather than add to it. Each
// character arrives as a key press, as typed input would.
void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The clock, boxes, chooser, store and settings are declared before the schedule that takes them,
// and the report before the window. Members are built in declaration order.
class schedule_window_test : public ::testing::Test {
protected:
    schedule_window_test() {
        // Every test starts with the window shown and Timer1 already running.
        window.show();
        // Let the window's activation through before the test starts typing.
        QApplication::processEvents();
    }

    fakes::manual_clock clock{start};
    fakes::scripted_message_boxes boxes;
    fakes::scripted_folder_chooser chooser;
    fakes::memory_settings_store store;
    reg settings;
    TF_Schedule schedule{clock, boxes, chooser, store, settings};
    fakes::recording_failure_report report;
    schedule_window window{schedule, report};
};

// Until the first tick both labels stay hidden. With the sample length untouched, the tick
// previews one hour after the clock's start. Typing 2 and moving the units down one item to
// minutes must reach the model at once, and the next tick moves the preview to two minutes after
// the start.
TEST_F(schedule_window_test, the_timer_previews_the_next_save_from_what_the_user_typed) {
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_TRUE(window.L_Status->isHidden());
    EXPECT_TRUE(window.L_Time->isHidden());

    window.timer_tick();
    EXPECT_FALSE(window.L_Status->isHidden());
    EXPECT_FALSE(window.L_Time->isHidden());
    EXPECT_EQ(window.L_Status->text(), QStringLiteral("If you click \"Set Schedule\" now, it will stop at:"));
    EXPECT_EQ(window.L_Time->text(), QStringLiteral("Thu Mar 18 15:05:09 2010")) << "one hour on";

    retype(window.E_SampleLength, QStringLiteral("2"));
    QTest::keyClick(window.PD_Units, Qt::Key_Down);
    EXPECT_EQ(schedule.E_SampleLength, "2") << "typed text reaches the schedule at once";
    EXPECT_EQ(schedule.PD_Units, TF_Schedule::minutes);
    window.timer_tick();
    EXPECT_EQ(window.L_Time->text(), QStringLiteral("Thu Mar 18 14:07:09 2010")) << "two minutes on";
    brinmar::testing::save_screenshot(window, "schedule");
}

// The folder reaches the settings and the store only on Set Schedule. Once set, the due time is
// fixed: advancing the clock 30 seconds and ticking leaves the same text, one hour after the
// start.
TEST_F(schedule_window_test, set_and_stop_swap_the_buttons_and_the_timer) {
    retype(window.E_Folder, QStringLiteral("/data/casts"));
    window.timer_tick();
    QTest::mouseClick(window.B_SetSchedule, Qt::LeftButton);

    EXPECT_TRUE(schedule.schedule_active);
    EXPECT_EQ(settings.repeatdir, "/data/casts");
    EXPECT_EQ(store.string_value("repeatdir"), "/data/casts");
    EXPECT_TRUE(window.B_SetSchedule->isHidden());
    EXPECT_FALSE(window.B_StopSchedule->isHidden());
    EXPECT_EQ(window.B_StopSchedule->text(), QStringLiteral("Stop Schedule"));
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.L_Status->text(), QStringLiteral("The timer will save next at:"));

    clock.advance(30);
    window.timer_tick();
    EXPECT_EQ(window.L_Time->text(), QStringLiteral("Thu Mar 18 15:05:09 2010")) << "the due time stays";

    QTest::mouseClick(window.B_StopSchedule, Qt::LeftButton);
    EXPECT_FALSE(schedule.schedule_active);
    EXPECT_FALSE(window.B_SetSchedule->isHidden());
    EXPECT_TRUE(window.B_StopSchedule->isHidden());
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(window.L_Status->text(), QStringLiteral("If you click \"Set Schedule\" now, it will stop at:"));
}

// With throw_on_write the store throws on Set Schedule. The thrown message must end up in the
// report, and the schedule, the buttons and the timer must stay as they were before the click.
TEST_F(schedule_window_test, a_failure_of_the_store_goes_to_the_report_and_sets_nothing) {
    store.throw_on_write = true;
    QTest::mouseClick(window.B_SetSchedule, Qt::LeftButton);

    EXPECT_EQ(report.reports, std::vector<std::string>{"the store went away"});
    EXPECT_FALSE(schedule.schedule_active);
    EXPECT_FALSE(window.B_SetSchedule->isHidden());
    EXPECT_TRUE(window.Timer1->isActive());
}

TEST_F(schedule_window_test, the_folder_button_fills_the_folder_box_only) {
    // Answers are used in order: a folder for the first click, then nullopt, the user cancelling,
    // for the second.
    chooser.answers = {std::string("/data/casts"), std::nullopt};
    QTest::mouseClick(window.B_ChooseDir, Qt::LeftButton);
    EXPECT_EQ(window.E_Folder->text(), QStringLiteral("/data/casts"));
    // Choosing a folder only fills the box; repeatdir changes only on Set Schedule.
    EXPECT_EQ(settings.repeatdir, "");

    QTest::mouseClick(window.B_ChooseDir, Qt::LeftButton);
    EXPECT_EQ(window.E_Folder->text(), QStringLiteral("/data/casts")) << "a cancelled choice keeps the box";
    const std::vector<fakes::scripted_folder_chooser::shown> expected{{"Select Directory", ""},
                                                                      {"Select Directory", ""}};
    EXPECT_EQ(chooser.showings, expected);
}

// The window system's activation, sent directly as a desktop sends it. The
// offscreen platform's own activations do not follow a desktop's order, so
// the window of the next test stays hidden: then every activation it sees is
// one of these.
void activation(QWidget& window, QEvent::Type type) {
    // sendEvent delivers at once, so the window has handled the event before activation returns.
    QEvent event(type);
    QApplication::sendEvent(&window, &event);
}

// The platform's chooser: a modal window of its own, which takes the
// activation from the schedule's window while the user picks a folder.
class modal_folder_chooser : public ui::folder_chooser {
public:
    // Must be set before choose runs; it is the window that loses activation while the chooser is
    // open.
    QWidget* behind = nullptr;

    std::optional<std::string> choose(const std::string&, const std::string&) override {
        QDialog chooser;
        // A zero-delay shot runs inside exec's own event loop. It deactivates the window behind,
        // as a desktop does when a modal chooser opens, and then accepts, so exec returns and
        // choose answers "/data/chosen".
        QTimer::singleShot(0, &chooser, [this, &chooser] {
            activation(*behind, QEvent::WindowDeactivate);
            chooser.accept();
        });
        chooser.exec();
        return "/data/chosen";
    }
};

TEST(schedule_window_modal_test, coming_back_from_the_chooser_keeps_the_chosen_folder) {
    fakes::manual_clock clock{start};
    fakes::scripted_message_boxes boxes;
    modal_folder_chooser chooser;
    fakes::memory_settings_store store;
    reg settings;
    settings.repeatdir = "/stored";
    TF_Schedule schedule{clock, boxes, chooser, store, settings};
    fakes::recording_failure_report report;
    schedule_window window{schedule, report};
    chooser.behind = &window;
    // The first activation loads the stored folder, "/stored", into the box.
    activation(window, QEvent::WindowActivate);
    ASSERT_EQ(window.E_Folder->text(), QStringLiteral("/stored"));

    window.B_ChooseDir->click();
    // The activation that follows the chooser must keep the chosen folder, not reload "/stored".
    activation(window, QEvent::WindowActivate);
    EXPECT_EQ(window.E_Folder->text(), QStringLiteral("/data/chosen"));

    // Another window of the program, then back: the stored folder again.
    activation(window, QEvent::WindowDeactivate);
    activation(window, QEvent::WindowActivate);
    EXPECT_EQ(window.E_Folder->text(), QStringLiteral("/stored"));
}

// Text typed into the folder box but never set is replaced by the stored folder after a
// deactivation and reactivation.
TEST_F(schedule_window_test, activation_shows_the_stored_folder_again) {
    settings.repeatdir = "/stored";
    retype(window.E_Folder, QStringLiteral("/typed"));
    activation(window, QEvent::WindowDeactivate);
    activation(window, QEvent::WindowActivate);

    EXPECT_EQ(window.E_Folder->text(), QStringLiteral("/stored"));
}

}  // namespace
}  // namespace brinmar::qt
