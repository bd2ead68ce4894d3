#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <QMainWindow>

#include "ui/controls.h"
#include "qt/adapters/label_sink.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;

namespace brinmar {
class TF_Main;
class acquisition_session;
class post_processing_commands;
}  // namespace brinmar

namespace brinmar::qt {

class acquisition_tab;
class post_processing_tab;

// The main window's widgets: the left panel with the two tabs and the three
// plot buttons, the two graph panels, the menus and the status line. It is
// built before the model (whose caption, status line and clock label are
// sinks onto these widgets) and bound to it afterwards; from then on every
// user action becomes one call on the model, and after each call the window
// draws the model's state again.
class main_form : public QMainWindow {
public:
    main_form();
    ~main_form() override;

    // Sinks onto the window's own widgets, for the model's toolkit.
    ui::text_sink& caption_sink() { return caption_; }
    ui::text_sink& status_line_sink() { return status_line_; }
    ui::text_sink& clock_sink() { return clock_; }

    // The graph panels the built-in frames fill.
    void place_upper_frame(QWidget* frame);
    void place_lower_frame(QWidget* frame);

    // Binds every control, menu item and timer to the model and draws its
    // state. The model has been activated and holds its session and
    // post-processing commands. `after_each_call` runs after every call on
    // the model (other windows draw their state there); `show_scattering_help`
    // shows the scattering explanation.
    void bind(TF_Main& main, std::function<void()> after_each_call, std::function<void()> show_scattering_help);

    // Draws the model's state: enabled states, texts, checks, the tab.
    void sync();

    // Runs `handler` through the model's failure wrapper, then draws.
    void run(const std::function<void()>& handler);

    acquisition_tab* RealTime;
    post_processing_tab* PostProcess;
    QTabWidget* PageControl1;
    QPushButton* B_PlotTime;
    QPushButton* B_PlotDepth;
    QPushButton* B_PlotSpectrum;
    QSplitter* Splitter1;  // left panel | graphs
    QSplitter* Splitter2;  // upper graph | lower graph
    QWidget* P_UpperGraph;
    QWidget* P_LowerGraph;
    QTimer* Timer1;  // 100 ms, the acquisition
    QTimer* Timer2;  // 1 s, the clock

    // Called after every acquisition tick with the time the tick took,
    // drawing included; for measurements.
    std::function<void(std::chrono::steady_clock::duration)> on_tick_timed;
    // Called after "Launch Time Lag Utility" has run; the program shows the
    // estimate in the time-shift window.
    std::function<void()> on_time_lag;

    // The menu items by name ("M_Start"), for tests and screenshots.
    QAction* menu_action(const std::string& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_menus();
    // A correction control: what the user changes goes into the model, then
    // the model copies the tab's corrections into the data set.
    void apply_corrections();
    void bind_correction(QCheckBox* box, check_box& state);
    void bind_correction(QComboBox* list, list_box& state);
    void bind_correction(QLineEdit* edit, edit_box& state);
    void bind_acquisition_tab();
    void bind_post_processing_tab();
    void fill_port_list();
    void choose_port(const QString& text);
    void end_if_asked();

    label_sink caption_;
    label_sink status_line_;
    label_sink clock_;
    QLabel* clock_label_;

    TF_Main* main_ = nullptr;
    std::function<void()> after_each_call_;
    std::function<void()> show_scattering_help_;
    std::map<std::string, QAction*> menu_actions_;
    bool syncing_ = false;  // drawing the model must not echo back into it
};

}  // namespace brinmar::qt
