/*
 * Builds the spectrum widget on its TFr_Spectral model. One row holds the record scroll bar and
 * its "n of m" label; the next holds the two check boxes and the temperature and salinity labels.
 * A scroll-bar move or a click on "Update automatically" writes the value into the model, runs the
 * matching handler through run_ and redraws every control. The zoom box only stores its value. The
 * notification overrides redraw once the base model call has finished.
 */
#include "qt/windows/views/wavelength_plot_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

// view_plot precedes TFr_Spectral among the bases, so the plot exists before the model receives
// it.
wavelength_plot_view::wavelength_plot_view(handler_runner run, QWidget* parent)
    : QWidget(parent),
      TFr_Spectral(view_plot::plot),
      widgets{
          named<QScrollBar>("SB_Number", Qt::Horizontal),
          named<QLabel>("L_xofxxx"),
          named<QCheckBox>("CB_RealTime", QStringLiteral("Update automatically")),
          named<QCheckBox>("CB_Zoom", QStringLiteral("Zoom to fit")),
          named<QLabel>("L_Temp"),
          named<QLabel>("L_Saln"),
      },
      run_(std::move(run)) {
    view_plot::plot.setObjectName(QStringLiteral("iPlot1"));
    // A click in the trough moves ten records at a time.
    widgets.SB_Number->setPageStep(10);
    // The labels are sized for the widest caption they are expected to show, so changing text does
    // not shift the row.
    reserve_width(*widgets.L_xofxxx, "Line number 88888 of 88888");
    reserve_width(*widgets.L_Temp, "Temp: -88.8 C");
    reserve_width(*widgets.L_Saln, "Saln: 88.8 psu");

    connect(widgets.SB_Number, &QScrollBar::valueChanged, this, [this](int position) {
        // The position is stored before the handler runs so the handler reads the user's value.
        // The redraw afterwards shows what the handler changed, such as the "n of m" label.
        SB_Number.Position = position;
        run_through(run_, [this] { SB_NumberChange(); });
        draw_controls();
    });
    // clicked is emitted for user clicks, not for setChecked, so drawing the model's state into
    // the box does not call the handler back.
    connect(widgets.CB_RealTime, &QCheckBox::clicked, this, [this](bool checked) {
        CB_RealTime.Checked = checked;
        run_through(run_, [this] { CB_RealTimeClick(); });
        draw_controls();
    });
    // No handler: the next drawing reads it.
    connect(widgets.CB_Zoom, &QCheckBox::clicked, this, [this](bool checked) { CB_Zoom.Checked = checked; });

    auto* record_row = new QHBoxLayout;
    record_row->addWidget(widgets.SB_Number, 1);
    record_row->addWidget(widgets.L_xofxxx);

    auto* options_row = new QHBoxLayout;
    options_row->addWidget(widgets.CB_RealTime);
    options_row->addWidget(widgets.CB_Zoom);
    options_row->addStretch(1);
    options_row->addWidget(widgets.L_Temp);
    options_row->addWidget(widgets.L_Saln);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&plot(), 1);
    layout->addLayout(record_row);
    layout->addLayout(options_row);

    // The first drawing shows the model's starting state instead of the toolkit's defaults.
    draw_controls();
}

void wavelength_plot_view::attach_data(HYP_Data* d) {
    // The guard spans the base call, so the controls are redrawn from the updated model.
    const draw_controls_after drawn(*this);
    TFr_Spectral::attach_data(d);
}

void wavelength_plot_view::refresh() {
    const draw_controls_after drawn(*this);
    TFr_Spectral::refresh();
}

void wavelength_plot_view::set_live(bool live) {
    const draw_controls_after drawn(*this);
    TFr_Spectral::set_live(live);
}

void wavelength_plot_view::draw_controls() {
    draw(*widgets.SB_Number, SB_Number);
    draw(*widgets.L_xofxxx, L_xofxxx);
    draw(*widgets.CB_RealTime, CB_RealTime);
    draw(*widgets.CB_Zoom, CB_Zoom);
    draw(*widgets.L_Temp, L_Temp);
    draw(*widgets.L_Saln, L_Saln);
}

}  // namespace brinmar::qt
