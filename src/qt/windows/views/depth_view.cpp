/*
 * Builds the depth-profile view: the plot above the grid of channel selectors, synchronize box and
 * zoom box. A click on a data point runs the model's iXYPlot1ClickDataPoint through the runner and
 * then redraws the controls. attach_data and refresh redraw through a draw_controls_after guard.
 * draw_controls lets the selector widgets draw themselves, then draws the zoom box.
 */
#include "qt/windows/views/depth_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

depth_view::depth_view(record_selection& selection, handler_runner run, QWidget* parent)
    : QWidget(parent), TFr_Depth(view_plot::plot, selection), widgets(*this, run), run_(std::move(run)) {
    view_plot::plot.setObjectName(QStringLiteral("iXYPlot1"));
    view_plot::plot.on_point_clicked = [this](int channel, int point) {
        // The channel and point are copied into the inner lambda so the handler gets them when the
        // runner calls it.
        run_through(run_, [this, channel, point] { iXYPlot1ClickDataPoint(channel, point); });
        draw_controls();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&plot(), 1);
    layout->addLayout(widgets.grid);

    draw_controls();
}

void depth_view::attach_data(HYP_Data* d) {
    const draw_controls_after drawn(*this);
    TFr_Depth::attach_data(d);
}

void depth_view::refresh() {
    const draw_controls_after drawn(*this);
    TFr_Depth::refresh();
}

void depth_view::draw_controls() {
    // The selector widgets draw first, then the zoom box from the model's CB_Zoom state.
    widgets.draw(*this);
    draw(*widgets.CB_Zoom, CB_Zoom);
}

// The base selector widgets receive a callback that redraws the whole view after their own
// handlers run.
depth_view::control_widgets::control_widgets(depth_view& view, const handler_runner& run)
    : wavelength_selector_widgets(view, run, [&view] { view.draw_controls(); }),
      CB_Zoom(named<QCheckBox>("CB_Zoom", QStringLiteral("Zoom to fit"))) {
    // Synchronize and Zoom share the extra column, in rows 0 and 1. A click on Zoom only stores
    // its checked state in the model's CB_Zoom.
    grid->addWidget(CB_Sync, 0, extra_column);
    grid->addWidget(CB_Zoom, 1, extra_column);
    // The box has no handler: the next drawing reads it.
    QObject::connect(CB_Zoom, &QCheckBox::clicked, CB_Zoom, [&view](bool checked) { view.CB_Zoom.Checked = checked; });
}

}  // namespace brinmar::qt
