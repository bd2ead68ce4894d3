#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/plot_window.h"
#include "qt/windows/views/handler_runner.h"

class QCloseEvent;

namespace brinmar {
class TF_FData;
class TF_Main;
class record_selection;
}  // namespace brinmar

namespace brinmar::qt {

class plot_image_export;
class window_memory;

// A top-level window showing one view. Its close box asks `close_asked`,
// which tells whether the window may disappear (the models only hide). It
// never keeps the program running once the main window has closed.
class view_window : public QWidget {
public:
    view_window();

    std::function<bool()> close_asked;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The floating windows of the views: the plot windows the Graphs commands
// open (one per TF_Plot of the main window) and the selected-data window.
// It also makes the views those windows hold, as the main window's frame
// factory.
//
// Ownership: a view made by make_frame is owned by the main window through
// the pointer returned (the view is its frame model); the selected-data view
// belongs to the program. The windows here only show the views: a window
// destroyed before its view gives the view back (without parent, hidden),
// and a view destroyed first simply leaves its window empty.
class view_windows : public plot_frame_factory {
public:
    // `selection` receives the picks of the time-series and depth views and
    // must outlive every view made; `run` calls handlers for the user
    // (empty: directly).
    explicit view_windows(record_selection& selection, handler_runner run = {});
    ~view_windows() override;
    view_windows(const view_windows&) = delete;
    view_windows& operator=(const view_windows&) = delete;

    // A new view of `kind`, hidden and without parent until its window shows
    // it: time_view, wavelength_plot_view, depth_view or reference_view.
    std::unique_ptr<TFr_ParentFrame> make_frame(plot_kind kind) override;
    // The plots of the views made from now on offer "Save Image..." through
    // `image_export` (null: they do not), which must outlive them.
    void set_image_export(plot_image_export* image_export) { image_export_ = image_export; }
    // The windows made from now on keep their size and place in `memory`
    // (null: they do not), which must outlive them.
    void set_window_memory(window_memory* memory) { memory_ = memory; }
    // `reference_frame` is a TFr_Reference (made here).
    void set_reader(TFr_ParentFrame& reference_frame, flt_reader* reader) override;

    // Brings the windows in line with the main window's models, after every
    // handler: a window for each new TF_Plot (named as the model, with its
    // caption and a client area of 628 x 439 holding the frame as the model
    // places it) and for the selected-data window (its caption, 769 x 537,
    // the frame filling it); each is shown and raised when its model was
    // brought to the front since the last call, and hidden while its model
    // is not visible. The close boxes call the models' Close().
    void sync(TF_Main& main);

    // The window of a plot-window model, or of the selected-data window;
    // null until sync made it.
    QWidget* window_of(const TF_Plot& model) const;
    QWidget* selected_data_window() const;

private:
    struct shown_view {
        std::unique_ptr<view_window> window;
        QPointer<QWidget> view;  // borrowed; see the class comment
        int raised = 0;          // the model's brought_to_front when last raised
    };
    struct plot_window_entry : shown_view {
        TF_Plot* model = nullptr;
    };

    static void hold(shown_view& shown, QWidget* view, const frame_bounds& bounds);
    static void show_state(shown_view& shown, bool visible, int brought_to_front);
    static void give_back(shown_view& shown);

    record_selection& selection_;
    handler_runner run_;
    plot_image_export* image_export_ = nullptr;
    window_memory* memory_ = nullptr;
    std::vector<std::unique_ptr<plot_window_entry>> plot_windows_;
    shown_view selected_data_;
    const TF_FData* selected_data_model_ = nullptr;
};

}  // namespace brinmar::qt
