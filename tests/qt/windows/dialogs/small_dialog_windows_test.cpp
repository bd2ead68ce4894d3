/*
 * Exercises four small modal dialogs through their real Qt widgets: the factory calibration
 * temperature query, the NetCDF start query, the continue-saving question and the about box. Each
 * test builds a form object and its window, registers the pair on a qt_modal_host, queues the
 * user's actions with drive<W>, and only then shows the form through show(), so the queued lambda
 * acts on the window while it is up. Afterwards the test reads the form's ModalResult and entered
 * values. Scripted message boxes and a recording failure report capture what the user was told.
 * Some tests also check that wrapped labels fit and save screenshots.
 */
#include <functional>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "qt/windows/dialogs/about_window.h"
#include "qt/windows/dialogs/continue_saving_window.h"
#include "qt/windows/dialogs/factory_calibration_window.h"
#include "qt/windows/dialogs/netcdf_start_window.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::drive;

// Shows `form` through its window as a caller does.
void show(qt_modal_host& host, modal_form& form) {
    // The form is told it is being shown before the host runs its registered window modally, in
    // the same order a caller uses.
    form.begin_showing();
    host.run_modal(form);
}

// Members are constructed in declaration order, so boxes must come before query, query before
// window, and report before host; reordering them would hand constructors references to objects
// not yet built.
class factory_calibration_window_test : public ::testing::Test {
protected:
    // After registration, running query modally on host opens this window.
    factory_calibration_window_test() { host.register_window(query, window); }

    fakes::scripted_message_boxes boxes;
    fakes::recording_failure_report report;
    TF_FacCalQuery query{boxes};
    factory_calibration_window window{query};
    qt_modal_host host{report};
};

TEST_F(factory_calibration_window_test, a_number_closes_with_the_value) {
    bool open_after_refusal = false;
    drive<factory_calibration_window>([&](factory_calibration_window& w) {
        QTest::keyClicks(w.E_Temperature, QStringLiteral("warm"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
        // Read between the two OK clicks, because only here can the test see that a refusal leaves
        // the window open.
        open_after_refusal = w.isVisible();
        // Without selecting first, the typed text would be appended to "warm" and fail to parse
        // again.
        w.E_Temperature->selectAll();
        QTest::keyClicks(w.E_Temperature, QStringLiteral(" 21.5 "));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
    });
    show(host, query);

    EXPECT_TRUE(open_after_refusal);
    // Exactly one box is expected: the refusal of "warm", none for the accepted number.
    const std::vector<fakes::scripted_message_boxes::shown> expected{
        {"Unable to parse value entered", "What number is that?", ui::button::ok}};
    EXPECT_EQ(boxes.showings, expected);
    EXPECT_EQ(query.ModalResult(), TF_FacCalQuery::mr_fac_cal_value);
    EXPECT_EQ(query.entered_temperature, 21.5);

    // The next showing still holds the entry.
    QString shown_again;
    // The same query and window are shown again; the entry comes back verbatim, spaces included,
    // and Cancel gives the query's own mr_fac_cal_cancel.
    drive<factory_calibration_window>([&](factory_calibration_window& w) {
        shown_again = w.E_Temperature->text();
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show(host, query);

    EXPECT_EQ(shown_again, QStringLiteral(" 21.5 "));
    EXPECT_EQ(query.ModalResult(), TF_FacCalQuery::mr_fac_cal_cancel);
}

// Closing by the close box gives the generic mr_cancel, unlike the Cancel button in the previous
// test.
TEST_F(factory_calibration_window_test, the_close_box_gives_the_ordinary_cancel) {
    drive<factory_calibration_window>([](factory_calibration_window& w) {
        brinmar::testing::expect_wrapped_labels_fit(w);
        brinmar::testing::save_screenshot(w, "factory_calibration_query");
        w.close();
    });
    show(host, query);

    EXPECT_EQ(query.ModalResult(), mr_cancel);
}

// The start box of Save As NetCDF through its real widgets: the offered
// start shown, a text without a zone refused with the window left open, a
// start with its zone read as UTC.
TEST(netcdf_start_window_test, a_start_with_its_zone_closes_with_it_in_utc) {
    fakes::recording_failure_report report;
    netcdf_start_query query;
    netcdf_start_window window{query};
    qt_modal_host host{report};
    host.register_window(query, window);
    // Filled in before showing so the test can check that the window displays what the query
    // offers.
    query.L_Explanation = "The records are placed on the calendar from the start of the acquisition.";
    query.E_Start = "2026-06-01T08:00:00Z";

    QString shown, explanation;
    bool open_after_refusal = false;
    drive<netcdf_start_window>([&](netcdf_start_window& w) {
        shown = w.E_Start->text();
        explanation = w.L_Explanation->text();
        brinmar::testing::expect_wrapped_labels_fit(w);
        brinmar::testing::save_screenshot(w, "netcdf_start");
        // The offered text is replaced by a start without a zone, which is refused through the
        // failure report rather than a message box.
        w.E_Start->selectAll();
        QTest::keyClicks(w.E_Start, QStringLiteral("2026-06-01 10:00:00"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
        open_after_refusal = w.isVisible();
        // Nothing is selected now, so "+02:00" is appended, giving 10:00 at +02:00, which is read
        // as 08:00 UTC.
        QTest::keyClicks(w.E_Start, QStringLiteral("+02:00"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
    });
    show(host, query);

    EXPECT_EQ(shown, QStringLiteral("2026-06-01T08:00:00Z"));
    EXPECT_EQ(explanation.toStdString(), query.L_Explanation);
    EXPECT_TRUE(open_after_refusal);
    // Only the zoneless entry is reported; the accepted one adds nothing.
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_NE(report.reports[0].find("has no time zone"), std::string::npos) << report.reports[0];
    EXPECT_EQ(query.ModalResult(), mr_ok);
    ASSERT_TRUE(query.entered.has_value());
    // 2026-06-01 08:00:00 UTC: 20,605 days from 1970-01-01 and 8 hours.
    EXPECT_EQ(query.entered->utc_seconds, 20605LL * 86400 + 8 * 3600);

    drive<netcdf_start_window>([](netcdf_start_window& w) { QTest::mouseClick(w.B_Cancel, Qt::LeftButton); });
    show(host, query);
    EXPECT_EQ(query.ModalResult(), mr_cancel);
}

// One form and window serve all three cases in turn, so each case also shows that the window can
// be reopened after the last result; both Just save and the close box give mr_cancel.
TEST(continue_saving_window_test, each_way_out_gives_its_result) {
    struct case_ {
        const char* name;
        std::function<void(continue_saving_window&)> user;
        modal_result expected;
    };
    const case_ cases[] = {
        {"Just save", [](continue_saving_window& w) { QTest::mouseClick(w.B_JustSave, Qt::LeftButton); }, mr_cancel},
        {"Keep saving", [](continue_saving_window& w) { QTest::mouseClick(w.B_KeepSaving, Qt::LeftButton); }, mr_ok},
        {"close box", [](continue_saving_window& w) { w.close(); }, mr_cancel},
    };
    fakes::recording_failure_report report;
    TF_ContSaving question;
    continue_saving_window window{question};
    qt_modal_host host{report};
    host.register_window(question, window);
    for (const auto& c : cases) {
        drive<continue_saving_window>(c.user);
        show(host, question);
        EXPECT_EQ(question.ModalResult(), c.expected) << c.name;
    }
}

// No host is used here; the window is shown directly so that layout gives real geometry to
// measure.
TEST(continue_saving_window_test, the_button_captions_wrap_inside_the_buttons) {
    TF_ContSaving question;
    continue_saving_window window{question};
    window.show();
    for (QPushButton* button : {window.B_JustSave, window.B_KeepSaving}) {
        // Each button's caption is a child QLabel with word wrap, matching the button's accessible
        // name and lying wholly inside the button's rectangle.
        auto* caption = button->findChild<QLabel*>();
        ASSERT_NE(caption, nullptr) << button->objectName().toStdString();
        EXPECT_EQ(caption->text(), button->accessibleName());
        EXPECT_TRUE(caption->wordWrap());
        EXPECT_TRUE(button->rect().contains(caption->geometry())) << button->objectName().toStdString();
    }
    brinmar::testing::expect_wrapped_labels_fit(window);
    EXPECT_EQ(window.B_JustSave->accessibleName(), QStringLiteral("Just save what has been read"));
    EXPECT_EQ(window.B_KeepSaving->accessibleName(), QStringLiteral("Save and continuing saving to file"));
    brinmar::testing::save_screenshot(window, "continue_saving");
}

// Return closes the box with mr_ok because OK is the default button; only the close box gives
// mr_cancel.
TEST(about_window_test, ok_and_the_close_box_close_it) {
    struct case_ {
        const char* name;
        std::function<void(about_window&)> user;
        modal_result expected;
    };
    const case_ cases[] = {
        {"OK", [](about_window& w) { QTest::mouseClick(w.OKButton, Qt::LeftButton); }, mr_ok},
        {"Enter (OK is the default)", [](about_window& w) { QTest::keyClick(&w, Qt::Key_Return); }, mr_ok},
        {"close box", [](about_window& w) { w.close(); }, mr_cancel},
    };
    fakes::recording_failure_report report;
    TAboutBox1 box;
    about_window window{box};
    qt_modal_host host{report};
    host.register_window(box, window);
    for (const auto& c : cases) {
        drive<about_window>(c.user);
        show(host, box);
        EXPECT_EQ(box.ModalResult(), c.expected) << c.name;
    }
}

TEST(about_window_test, shows_the_program_in_a_box_of_fixed_size) {
    TAboutBox1 box;
    about_window window{box};
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(window.ProductName->text(), QStringLiteral("Brinmar"));
    EXPECT_EQ(window.Version->text(), QStringLiteral("Version 2.0"));
    EXPECT_EQ(window.Comments->text(), QStringLiteral("Compiled 18 March 2010"));
    EXPECT_EQ(window.Copyright->text(), QStringLiteral("Copyright 2026 the Brinmar developers"));
    EXPECT_TRUE(window.Licence->text().startsWith(QStringLiteral("Licence GPL-3.0-or-later: the GNU General Public "
                                                                 "License, version 3 or (at your option) any later")))
        << window.Licence->text().toStdString();
    EXPECT_TRUE(window.Licence->wordWrap());
    // Equal minimum and maximum sizes make the box fixed in size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_GE(window.width(), about_window::initial_width);
    EXPECT_GE(window.height(), about_window::initial_height);
    // Geometry is only settled once shown, so the layout checks come after this.
    window.show();
    // The licence is read whole, not cut off: the box is made to hold it.
    const int licence_bottom = window.Licence->mapTo(&window, QPoint(0, window.Licence->height())).y();
    EXPECT_LE(licence_bottom, window.OKButton->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_GE(window.Licence->height(), window.Licence->heightForWidth(window.Licence->width()));
    brinmar::testing::save_screenshot(window, "about");
}

}  // namespace
}  // namespace brinmar::qt
