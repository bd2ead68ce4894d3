/*
 * Ties the time-series widget to its TFr_Time model. Plot clicks, cursor updates and the Grab
 * button call model handlers and then redraw the controls. The three notification overrides hold a
 * draw_controls_after across the base call, so the controls are redrawn when the override's scope
 * ends.
 */
#include "qt/windows/views/time_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

// widgets is declared before run_, so it is initialised first and copies run before the move into
// run_ empties it.
time_view::time_view(record_selection& selection, handler_runner run, QWidget* parent)
    : QWidget(parent),
      TFr_Time(view_plot::plot, selection),
      widgets(*this, run),
      run_(std::move(run)) {
    view_plot::plot.setObjectName(QStringLiteral("iXYPlot1"));

    // The model set both callbacks to its handlers; the user's clicks go
    // through the runner, and every cursor update may change "Grab".
    view_plot::plot.on_point_clicked = [this](int channel, int point) {
        run_through(run_, [this, channel, point] { iXYPlot1ClickDataPoint(channel, point); });
        draw_controls();
    };
    // Unlike the click, the cursor callback calls its handler directly rather than through run_.
    view_plot::plot.on_cursor_update = [this] {
        iXYPlot1BeforeDataCursorUpdate();
        draw_controls();
    };
    connect(widgets.B_Grab, &QPushButton::clicked, this, [this] {
        run_through(run_, [this] { B_GrabClick(); });
        draw_controls();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&plot(), 1);
    layout->addLayout(widgets.grid);

    draw_controls();
}

void time_view::attach_data(HYP_Data* d) {
    // The guard is constructed before the model call, so the redraw comes after the model has
    // changed.
    const draw_controls_after drawn(*this);
    TFr_Time::attach_data(d);
}

void time_view::refresh() {
    const draw_controls_after drawn(*this);
    TFr_Time::refresh();
}

void time_view::set_live(bool live) {
    const draw_controls_after drawn(*this);
    TFr_Time::set_live(live);
}

void time_view::draw_controls() {
    widgets.draw(*this);
    draw(*widgets.B_Grab, B_Grab);
}

time_view::control_widgets::control_widgets(time_view& view, const handler_runner& run)
    : wavelength_selector_widgets(view, run, [&view] { view.draw_controls(); }),
      B_Grab(named<QPushButton>("B_Grab", QStringLiteral("Grab"))) {
    // The base leaves column 2 free: Synchronize goes beside the c-channel row, and Grab beside
    // the a-channel row.
    grid->addWidget(CB_Sync, 0, extra_column);
    grid->addWidget(B_Grab, 1, extra_column);
}

}  // namespace brinmar::qt
