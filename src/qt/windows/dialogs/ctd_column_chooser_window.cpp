/*
 * Builds the CTD column chooser: a read-only, fixed-pitch preview of the file on the left and, on
 * the right, a grid of four column edits and a time-unit list above Cancel and OK.
 * model_to_widgets copies the TF_LoadCTD form's preview lines, column texts and unit index into
 * the widgets, and widgets_to_model copies the edits and the index back. The unit list is filled
 * once here from form.PD_TimeUnit.Items, so its indices match the form's ItemIndex. The buttons go
 * to the form's B_OKClick and B_CancelClick through run_handler.
 */
#include "qt/windows/dialogs/ctd_column_chooser_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "qt/adapters/qt_text.h"
#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// CTD files are usually tab-separated; tab stops of eight characters keep
// their columns apart as a terminal would show them.
constexpr int tab_stop_chars = 8;
// Column numbers are short; the edits need room for a few digits only.
constexpr int edit_chars = 6;

// Caps the edit at six '0' widths plus one line height for the frame and margins. Example: with a
// 7 px digit and a 16 px line, the edit is at most 58 px wide.
QLineEdit* column_edit(const char* name) {
    auto* edit = named<QLineEdit>(name);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * edit_chars +
                          edit->fontMetrics().height());
    return edit;
}

}  // namespace

ctd_column_chooser_window::ctd_column_chooser_window(TF_LoadCTD& form, QWidget* parent)
    : modal_window(form, parent), chooser_(form) {
    setObjectName(QStringLiteral("F_LoadCTD"));
    setWindowTitle(QString::fromUtf8(TF_LoadCTD::caption));

    RichEdit1 = named<QPlainTextEdit>("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The tab stop is in pixels: eight times the width of a space in the fixed font, for example
    // 72 px for a 9 px space.
    RichEdit1->setTabStopDistance(QFontMetricsF(RichEdit1->font()).horizontalAdvance(QLatin1Char(' ')) *
                                  tab_stop_chars);

    E_timecol = column_edit("E_timecol");
    E_prescol = column_edit("E_prescol");
    E_tempcol = column_edit("E_tempcol");
    E_salncol = column_edit("E_salncol");
    PD_TimeUnit = named<QComboBox>("PD_TimeUnit");
    PD_TimeUnit->setEditable(false);
    for (const auto& item : form.PD_TimeUnit.Items) PD_TimeUnit->addItem(to_qstring(item));
    B_Cancel = named<QPushButton>("B_Cancel", QString::fromUtf8(TF_LoadCTD::cancel_caption));
    B_OK = named<QPushButton>("B_OK", QString::fromUtf8(TF_LoadCTD::ok_caption));
    B_OK->setDefault(true);

    auto* columns = new QGridLayout;
    // Label and edit pairs in the order they are shown. The counter leaves row at 4 after the
    // loop, so the unit list falls below the four edits.
    const struct {
        const char* label;
        QLineEdit* edit;
    } rows[] = {
        {TF_LoadCTD::time_label, E_timecol},
        {TF_LoadCTD::pres_label, E_prescol},
        {TF_LoadCTD::temp_label, E_tempcol},
        {TF_LoadCTD::saln_label, E_salncol},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.label));
        // With a buddy, the label's mnemonic moves the focus to its edit.
        label->setBuddy(r.edit);
        columns->addWidget(label, row, 0);
        columns->addWidget(r.edit, row, 1);
        ++row;
    }
    auto* unit_label = new QLabel(QString::fromUtf8(TF_LoadCTD::time_unit_label));
    unit_label->setBuddy(PD_TimeUnit);
    columns->addWidget(unit_label, row, 0);
    columns->addWidget(PD_TimeUnit, row, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Cancel);
    buttons->addWidget(B_OK);

    auto* right = new QVBoxLayout;
    right->addLayout(columns);
    right->addStretch(1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    // Stretch 1 gives the preview all extra width.
    layout->addWidget(RichEdit1, 1);
    layout->addLayout(right);

    // Only the initial size is set here, with no fixed or minimum size, so this box stays freely
    // resizable.
    resize_for_contents(*this, {initial_width, initial_height});

    connect(B_OK, &QPushButton::clicked, this, [this] { run_handler([this] { chooser_.B_OKClick(); }); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { run_handler([this] { chooser_.B_CancelClick(); }); });
}

void ctd_column_chooser_window::model_to_widgets() {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(chooser_.RichEdit1.size()));
    for (const auto& line : chooser_.RichEdit1) lines.append(to_qstring(line));
    QString text = lines.join(QLatin1Char('\n'));
    // setPlainText resets the scroll position and cursor, so it is skipped when the joined lines
    // equal the text shown last.
    if (text != preview_text_) {
        preview_text_ = std::move(text);
        RichEdit1->setPlainText(preview_text_);
    }
    E_timecol->setText(to_qstring(chooser_.E_timecol));
    E_prescol->setText(to_qstring(chooser_.E_prescol));
    E_tempcol->setText(to_qstring(chooser_.E_tempcol));
    E_salncol->setText(to_qstring(chooser_.E_salncol));
    // An ItemIndex of -1 leaves no unit shown as chosen.
    PD_TimeUnit->setCurrentIndex(chooser_.PD_TimeUnit.ItemIndex);
}

void ctd_column_chooser_window::widgets_to_model() {
    chooser_.E_timecol = to_std_string(E_timecol->text());
    chooser_.E_prescol = to_std_string(E_prescol->text());
    chooser_.E_tempcol = to_std_string(E_tempcol->text());
    chooser_.E_salncol = to_std_string(E_salncol->text());
    // currentIndex is -1 when no unit is chosen, and that value goes back to the form as it is.
    chooser_.PD_TimeUnit.ItemIndex = PD_TimeUnit->currentIndex();
}

}  // namespace brinmar::qt
