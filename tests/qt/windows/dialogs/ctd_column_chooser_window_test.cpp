#include "qt/windows/dialogs/ctd_column_chooser_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "qt/adapters/qt_text.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::drive;

// examples/ctd_example.txt: a title line, column titles, units, then rows of
// five tab-separated fields (time, pressure, temperature, conductivity,
// salinity).
const std::string example = BRINMAR_EXAMPLES_DIR "/ctd_example.txt";

void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class ctd_column_chooser_window_test : public ::testing::Test {
protected:
    ctd_column_chooser_window_test() {
        // Stored columns other than the defaults, so that the proposal shows
        // where the edits come from.
        settings.ctd_time = 1;
        settings.ctd_pres = 2;
        settings.ctd_temp = 3;
        settings.ctd_saln = 4;
        host.register_window(dialog, window);
        dialog.file_name = example;
    }

    void show() {
        dialog.FormShow();
        host.run_modal(dialog);
    }

    reg settings;
    fakes::memory_settings_store store;
    fakes::scripted_message_boxes boxes;
    fakes::recording_failure_report report;
    TF_LoadCTD dialog{settings, store, boxes};
    ctd_column_chooser_window window{dialog};
    qt_modal_host host{report};
};

TEST_F(ctd_column_chooser_window_test, previews_a_hundred_lines_in_fixed_pitch_and_proposes_the_stored_columns) {
    drive<ctd_column_chooser_window>([](ctd_column_chooser_window& w) {
        QPlainTextEdit& preview = *w.RichEdit1;
        EXPECT_EQ(preview.document()->blockCount(), 100);
        EXPECT_EQ(preview.document()->findBlockByNumber(0).text(), QStringLiteral("Brinmar example CTD cast (synthetic)"));
        EXPECT_EQ(preview.document()->findBlockByNumber(3).text(), QStringLiteral("0\t0.500\t14.2000\t42.000\t33.9000"));
        // What the user sees of a fixed pitch: every character as wide as
        // any other, so the columns line up. (Qt's own flag says false for
        // some true monospace families, Noto Sans Mono among them.)
        const QFontMetricsF metrics(preview.font());
        for (const QChar ch : QStringLiteral("W0.-m"))
            EXPECT_EQ(metrics.horizontalAdvance(ch), metrics.horizontalAdvance(QLatin1Char('i'))) << ch.toLatin1();
        EXPECT_EQ(preview.lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_TRUE(preview.isReadOnly());
        EXPECT_EQ(w.E_timecol->text(), QStringLiteral("1"));
        EXPECT_EQ(w.E_prescol->text(), QStringLiteral("2"));
        EXPECT_EQ(w.E_tempcol->text(), QStringLiteral("3"));
        EXPECT_EQ(w.E_salncol->text(), QStringLiteral("4"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Choose CTD columns"));
        // The preview lays its lines out from the event loop; the picture
        // should show the scroll bar that the long lines bring.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(preview.horizontalScrollBar()->isVisible()) << "long lines scroll, they do not wrap";
        brinmar::testing::save_screenshot(w, "ctd_column_chooser");
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();

    EXPECT_EQ(dialog.ModalResult(), mr_cancel);
    EXPECT_EQ(settings.ctd_saln, 4);
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(ctd_column_chooser_window_test, an_invalid_column_is_refused_and_a_valid_one_is_stored) {
    // The 99th line is the one counted, so the file needs that many: a
    // title, then rows of five blank-separated fields.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    dialog.file_name = to_std_string(folder.filePath(QStringLiteral("cast.txt")));
    {
        std::ofstream file(dialog.file_name);
        file << "time pres temp cond saln\n";
        for (int i = 0; i < 120; ++i) file << "  " << i * 400 << " 1.5 14.2 42.0 33.9\n";
    }
    bool open_after_refusal = false;
    drive<ctd_column_chooser_window>([&](ctd_column_chooser_window& w) {
        retype(w.E_salncol, QStringLiteral("6"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
        open_after_refusal = w.isVisible();
        EXPECT_EQ(w.E_salncol->text(), QStringLiteral("6")) << "the user's entry stays for correction";
        retype(w.E_salncol, QStringLiteral("5"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
    });
    show();

    EXPECT_TRUE(open_after_refusal);
    const std::vector<fakes::scripted_message_boxes::shown> expected{
        {"The Salinity column has an invalid value.  I find only 5 columns.", "", ui::button::ok}};
    EXPECT_EQ(boxes.showings, expected);
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(settings.ctd_saln, 5);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("ctd_saln")), 5);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ctd_column_chooser_window_test, the_close_box_cancels) {
    drive<ctd_column_chooser_window>([](ctd_column_chooser_window& w) {
        retype(w.E_timecol, QStringLiteral("2"));
        w.close();
    });
    show();

    EXPECT_EQ(dialog.ModalResult(), mr_cancel);
    EXPECT_EQ(settings.ctd_time, 1);
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(ctd_column_chooser_window_test, the_next_showing_reloads_the_stored_columns) {
    drive<ctd_column_chooser_window>([](ctd_column_chooser_window& w) {
        retype(w.E_timecol, QStringLiteral("2"));
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();
    QString proposed;
    drive<ctd_column_chooser_window>([&](ctd_column_chooser_window& w) {
        proposed = w.E_timecol->text();
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();

    EXPECT_EQ(proposed, QStringLiteral("1"));
}

// The time column's unit on the real list: "ms" and "s", milliseconds
// proposed until seconds are chosen, no text typed into it, the choice
// stored by OK and proposed by the next showing.
TEST_F(ctd_column_chooser_window_test, the_time_unit_is_chosen_from_the_list_and_proposed_again) {
    QStringList items;
    bool editable = true;
    QString label;
    drive<ctd_column_chooser_window>([&](ctd_column_chooser_window& w) {
        for (int i = 0; i < w.PD_TimeUnit->count(); ++i) items << w.PD_TimeUnit->itemText(i);
        editable = w.PD_TimeUnit->isEditable();
        for (const QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy() == w.PD_TimeUnit) label = l->text();
        EXPECT_EQ(w.PD_TimeUnit->currentText(), QStringLiteral("ms"));
        // Typing "s" on a list that cannot be edited picks the item that starts so.
        w.PD_TimeUnit->setFocus();
        QTest::keyClicks(w.PD_TimeUnit, QStringLiteral("s"));
        EXPECT_EQ(w.PD_TimeUnit->currentText(), QStringLiteral("s"));
        QTest::mouseClick(w.B_OK, Qt::LeftButton);
    });
    show();

    EXPECT_EQ(items, (QStringList{QStringLiteral("ms"), QStringLiteral("s")}));
    EXPECT_FALSE(editable);
    EXPECT_EQ(label, QStringLiteral("Time Unit"));
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(settings.ctd_time_unit, 1);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("ctd_time_unit")), 1);

    QString proposed;
    drive<ctd_column_chooser_window>([&](ctd_column_chooser_window& w) {
        proposed = w.PD_TimeUnit->currentText();
        QTest::keyClick(w.PD_TimeUnit, Qt::Key_Up);
        QTest::mouseClick(w.B_Cancel, Qt::LeftButton);
    });
    show();
    EXPECT_EQ(proposed, QStringLiteral("s"));
    EXPECT_EQ(settings.ctd_time_unit, 1) << "Cancel keeps the stored unit";
}

}  // namespace
}  // namespace brinmar::qt
