/*
 * Runs forms modally through qt_modal_host, using a small form and window. test_form holds the
 * model state and the click handlers. test_window builds the widgets, sends each click through
 * run_handler, and copies caption into its label in model_to_widgets. The fixture registers the
 * window for the form. Each test calls begin_showing before run_modal, which blocks until a
 * handler or the close box sets the form's ModalResult. Failures thrown by handlers go to a
 * recording report that the tests inspect.
 */
#include "qt/adapters/qt_modal_host.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "gui_driver.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::when_shown;

// A result of this test's own, beside mr_ok and mr_cancel. It shows that the host ends on any
// value the form closes with.
constexpr modal_result mr_other = -998;

// A model form with one handler per way a button can end.
class test_form : public modal_form {
public:
    std::string caption = "first";
    int failures = 0;

    void B_OKClick() { close_with(mr_ok); }
    void B_OtherClick() { close_with(mr_other); }
    // The caption changes before the throw, so the test can see that state changed by a failing
    // handler is still shown afterwards.
    void B_FailClick() {
        ++failures;
        caption = "failed " + std::to_string(failures);
        throw std::runtime_error("Unable to open file.");
    }
};

class test_window : public modal_window {
public:
    explicit test_window(test_form& form) : modal_window(form), form_(form) {
        auto* layout = new QVBoxLayout(this);
        L_Caption = new QLabel(this);
        B_OK = new QPushButton(QStringLiteral("OK"), this);
        B_Other = new QPushButton(QStringLiteral("Other"), this);
        B_Fail = new QPushButton(QStringLiteral("Fail"), this);
        for (QWidget* w : {static_cast<QWidget*>(L_Caption), static_cast<QWidget*>(B_OK),
                           static_cast<QWidget*>(B_Other), static_cast<QWidget*>(B_Fail)})
            layout->addWidget(w);
        // Routing each click through run_handler is what lets a throwing handler be reported while
        // the window stays open; the failure test relies on it.
        connect(B_OK, &QPushButton::clicked, this, [this] { run_handler([this] { form_.B_OKClick(); }); });
        connect(B_Other, &QPushButton::clicked, this, [this] { run_handler([this] { form_.B_OtherClick(); }); });
        connect(B_Fail, &QPushButton::clicked, this, [this] { run_handler([this] { form_.B_FailClick(); }); });
    }

    // Per the tests below, the host calls this when the window opens and again after a handler
    // fails.
    void model_to_widgets() override { L_Caption->setText(QString::fromStdString(form_.caption)); }

    QLabel* L_Caption;
    QPushButton* B_OK;
    QPushButton* B_Other;
    QPushButton* B_Fail;

private:
    test_form& form_;
};

class modal_host_test : public ::testing::Test {
protected:
    // Members are built in declaration order: report before the host that takes it, and form
    // before the window that takes it. Registration runs only once all four exist.
    modal_host_test() { host.register_window(form, window); }

    fakes::recording_failure_report report;
    qt_modal_host host{report};
    test_form form;
    test_window window{form};
};

TEST_F(modal_host_test, runs_until_a_button_or_the_close_box_sets_a_result) {
    struct case_ {
        const char* name;
        std::function<void(test_window&)> user;
        modal_result expected;
    };
    const case_ cases[] = {
        {"ok", [](test_window& w) { w.B_OK->click(); }, mr_ok},
        {"a result of the form's own", [](test_window& w) { w.B_Other->click(); }, mr_other},
        {"escape", [](test_window& w) { QTest::keyClick(&w, Qt::Key_Escape); }, mr_cancel},
        {"close box", [](test_window& w) { w.close(); }, mr_cancel},
    };
    // The same form and window serve every row, so begin_showing comes before each run.
    for (const auto& c : cases) {
        form.begin_showing();
        when_shown<test_window>(c.user);
        host.run_modal(form);
        EXPECT_EQ(form.ModalResult(), c.expected) << c.name;
        EXPECT_FALSE(window.isVisible()) << c.name;
    }
    // None of the four ways of ending the window reports a failure.
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(modal_host_test, shows_the_form_state_when_it_opens) {
    form.caption = "columns of cast.txt";
    form.begin_showing();
    QString shown;
    when_shown<test_window>([&](test_window& w) {
        shown = w.L_Caption->text();
        w.B_OK->click();
    });
    host.run_modal(form);
    EXPECT_EQ(shown, QStringLiteral("columns of cast.txt"));
}

TEST_F(modal_host_test, a_failing_handler_is_reported_and_the_window_stays_open) {
    form.begin_showing();
    bool open_after_failure = false;
    bool still_showing = false;
    QString caption_after_failure;
    when_shown<test_window>([&](test_window& w) {
        w.B_Fail->click();
        open_after_failure = w.isVisible();
        still_showing = form.showing();
        caption_after_failure = w.L_Caption->text();
        // OK is what ends run_modal here; the failing click alone left the form showing.
        w.B_OK->click();
    });
    host.run_modal(form);

    EXPECT_EQ(report.reports, std::vector<std::string>{"Unable to open file."});
    EXPECT_TRUE(open_after_failure);
    EXPECT_TRUE(still_showing);
    // What the handler changed before it failed is shown.
    EXPECT_EQ(caption_after_failure, QStringLiteral("failed 1"));
    EXPECT_EQ(form.ModalResult(), mr_ok);
}

}  // namespace
}  // namespace brinmar::qt
