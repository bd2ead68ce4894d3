#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

#include "qt/windows/views/control_drawing.h"
#include "qt/windows/views/handler_runner.h"
#include "views/wavelength_plot_frame.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace brinmar::qt {

// The spectrum view on screen: widget and frame model in one object, owned
// as time_view describes. Under the plot: the record's scroll bar with
// "Line number n of m", then "Update automatically", "Zoom to fit" and the
// record's temperature and salinity.
class wavelength_plot_view : public QWidget, private view_plot, public TFr_Spectral {
public:
    // `run` calls the model's handlers for the user (empty: directly).
    explicit wavelength_plot_view(handler_runner run = {}, QWidget* parent = nullptr);

    using TFr_Spectral::data;

    void attach_data(HYP_Data* data) override;
    void refresh() override;
    void set_live(bool live) override;

    void draw_controls();

    qt_plot& plot() { return view_plot::plot; }

    struct control_widgets {
        QScrollBar* SB_Number;
        QLabel* L_xofxxx;
        QCheckBox* CB_RealTime;
        QCheckBox* CB_Zoom;
        QLabel* L_Temp;
        QLabel* L_Saln;
    };
    control_widgets widgets;

private:
    handler_runner run_;
};

}  // namespace brinmar::qt
