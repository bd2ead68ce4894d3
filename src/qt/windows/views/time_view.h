#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

#include "qt/windows/views/control_drawing.h"
#include "qt/windows/views/handler_runner.h"
#include "qt/windows/views/wavelength_selector_widgets.h"
#include "views/time_frame.h"

class QPushButton;

namespace brinmar::qt {

// The time-series view on screen: the widget and its frame model are one
// object, so the frame the main window registers and notifies is the widget
// that draws it. After every notification (attach_data, refresh, set_live)
// and every handler the controls show the model's state again.
//
// Ownership: whoever made the view deletes it, through either base: the main
// window for the frames of plot windows, a parent widget for a built-in one.
// A window that only shows the view (view_windows) gives it back before it
// is destroyed.
//
// Under the plot: the c and a channel selectors with "Synchronize
// Wavelengths" and "Grab" beside them.
class time_view : public QWidget, private view_plot, public TFr_Time {
public:
    // `selection` receives the picks and must outlive the view; `run` calls
    // the model's handlers for the user (empty: directly).
    explicit time_view(record_selection& selection, handler_runner run = {}, QWidget* parent = nullptr);

    using TFr_Time::data;

    void attach_data(HYP_Data* data) override;
    void refresh() override;
    void set_live(bool live) override;

    // Shows the state of every control of the model.
    void draw_controls();

    qt_plot& plot() { return view_plot::plot; }

    // The widgets of the model's controls, named as they are.
    struct control_widgets : wavelength_selector_widgets {
        control_widgets(time_view& view, const handler_runner& run);
        QPushButton* B_Grab;
    };
    control_widgets widgets;

private:
    handler_runner run_;
};

}  // namespace brinmar::qt
