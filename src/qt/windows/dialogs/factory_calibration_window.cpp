/*
 * Builds the factory calibration query: a wrapped explanation, a temperature edit between its
 * label and its unit, and Cancel and OK at the two ends of the bottom row. model_to_widgets and
 * widgets_to_model carry the edit's text to and from the TF_FacCalQuery form as a plain string,
 * with no parsing here. The buttons go to the form's B_OKClick and B_CancelClick through
 * run_handler.
 */
#include "qt/windows/dialogs/factory_calibration_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/adapters/qt_text.h"
#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

factory_calibration_window::factory_calibration_window(TF_FacCalQuery& form, QWidget* parent)
    : modal_window(form, parent), query_(form) {
    setObjectName(QStringLiteral("F_FacCalQuery"));
    setWindowTitle(QString::fromUtf8(TF_FacCalQuery::caption));

    auto* explanation = named<QLabel>("L_Explanation", QString::fromUtf8(TF_FacCalQuery::explanation));
    explanation->setWordWrap(true);

    E_Temperature = named<QLineEdit>("E_Temperature");
    // Room for a temperature such as "-1.25" and a little more.
    E_Temperature->setMinimumWidth(E_Temperature->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    auto* temperature = new QLabel(QString::fromUtf8(TF_FacCalQuery::temperature_label));
    temperature->setBuddy(E_Temperature);
    B_Cancel = named<QPushButton>("B_Cancel", QString::fromUtf8(TF_FacCalQuery::cancel_caption));
    B_OK = named<QPushButton>("B_OK", QString::fromUtf8(TF_FacCalQuery::ok_caption));
    B_OK->setDefault(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(temperature);
    // Stretch 1 lets the edit take the spare width while the label and the unit keep their natural
    // widths.
    entry->addWidget(E_Temperature, 1);
    entry->addWidget(new QLabel(QString::fromUtf8(TF_FacCalQuery::unit_label)));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Cancel);
    // The stretch pushes Cancel to the left edge and OK to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(B_OK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(entry);
    // Extra height goes to this stretch, so the explanation and the entry stay at the top and the
    // buttons at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Smaller would clip the texts.
    setMinimumSize(resize_for_contents(*this, {initial_width, initial_height}));

    connect(B_OK, &QPushButton::clicked, this, [this] { run_handler([this] { query_.B_OKClick(); }); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { run_handler([this] { query_.B_CancelClick(); }); });
}

// The form's text is shown exactly as it is stored, without formatting.
void factory_calibration_window::model_to_widgets() { E_Temperature->setText(to_qstring(query_.E_Temperature)); }

void factory_calibration_window::widgets_to_model() { query_.E_Temperature = to_std_string(E_Temperature->text()); }

}  // namespace brinmar::qt
