#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

#include "qt/windows/views/control_drawing.h"
#include "qt/windows/views/handler_runner.h"
#include "qt/windows/views/wavelength_selector_widgets.h"
#include "views/depth_frame.h"

class QCheckBox;

namespace brinmar::qt {

// The depth-profile view on screen: widget and frame model in one object,
// owned as time_view describes. Under the plot: the c and a channel
// selectors with "Synchronize Wavelengths" and "Zoom to fit" beside them.
class depth_view : public QWidget, private view_plot, public TFr_Depth {
public:
    // `selection` receives the picks and must outlive the view; `run` calls
    // the model's handlers for the user (empty: directly).
    explicit depth_view(record_selection& selection, handler_runner run = {}, QWidget* parent = nullptr);

    using TFr_Depth::data;

    void attach_data(HYP_Data* data) override;
    void refresh() override;

    void draw_controls();

    qt_plot& plot() { return view_plot::plot; }

    struct control_widgets : wavelength_selector_widgets {
        control_widgets(depth_view& view, const handler_runner& run);
        QCheckBox* CB_Zoom;
    };
    control_widgets widgets;

private:
    handler_runner run_;
};

}  // namespace brinmar::qt
