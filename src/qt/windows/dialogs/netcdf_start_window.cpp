/*
 * Builds the box that asks for a NetCDF start time: an explanation whose text comes from the
 * netcdf_start_query form, one edit for the start, and Cancel and OK. The explanation is set in
 * model_to_widgets rather than here, so the minimum size is computed again on each transfer. Only
 * the start edit is written back to the form.
 */
#include "qt/windows/dialogs/netcdf_start_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/adapters/qt_text.h"
#include "qt/adapters/widget_names.h"
#include "qt/windows/dialogs/window_size.h"

namespace brinmar::qt {

netcdf_start_window::netcdf_start_window(netcdf_start_query& form, QWidget* parent)
    : modal_window(form, parent), query_(form) {
    setObjectName(QStringLiteral("F_NetcdfStart"));
    setWindowTitle(QString::fromUtf8(netcdf_start_query::caption));

    L_Explanation = named<QLabel>("L_Explanation");
    L_Explanation->setWordWrap(true);
    E_Start = named<QLineEdit>("E_Start");
    // Room for "2026-06-01T10:00:00+02:00" and a little more.
    E_Start->setMinimumWidth(E_Start->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00T00:00:00+00:0000")));
    auto* start = new QLabel(QString::fromUtf8(netcdf_start_query::start_label));
    start->setBuddy(E_Start);
    B_Cancel = named<QPushButton>("B_Cancel", QString::fromUtf8(netcdf_start_query::cancel_caption));
    B_OK = named<QPushButton>("B_OK", QString::fromUtf8(netcdf_start_query::ok_caption));
    B_OK->setDefault(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(start);
    entry->addWidget(E_Start, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Cancel);
    buttons->addStretch(1);
    buttons->addWidget(B_OK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Explanation);
    layout->addLayout(entry);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // This first sizing sees the explanation label still empty, which is why model_to_widgets
    // sizes the box again.
    setMinimumSize(resize_for_contents(*this, {initial_width, initial_height}));

    // Both clicks reach the form only through run_handler.
    connect(B_OK, &QPushButton::clicked, this, [this] { run_handler([this] { query_.B_OKClick(); }); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { run_handler([this] { query_.B_CancelClick(); }); });
}

void netcdf_start_window::model_to_widgets() {
    L_Explanation->setText(to_qstring(query_.L_Explanation));
    // The start text is shown exactly as the form holds it.
    E_Start->setText(to_qstring(query_.E_Start));
    // The explanation changes from one showing to the next; the box follows.
    setMinimumSize(resize_for_contents(*this, {initial_width, initial_height}));
}

// The explanation is display only, so the start is the one value copied back.
void netcdf_start_window::widgets_to_model() { query_.E_Start = to_std_string(E_Start->text()); }

}  // namespace brinmar::qt
