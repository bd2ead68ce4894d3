#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A main window wired to the real views, as the program wires them: the
// built-in spectrum, time-series and selected-data views, the selected-data
// window and the floating windows; handlers run through the main window's
// wrapper and the windows are brought in line after each, as the program
// does. The toolkit around them is scripted.

#include <cmath>
#include <memory>
#include <ostream>
#include <utility>

#include <QCoreApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "app/main_window.h"
#include "gui_driver.h"
#include "data/data_set.h"
#include "qt/windows/views/data_view.h"
#include "qt/windows/views/handler_runner.h"
#include "qt/windows/views/wavelength_plot_view.h"
#include "qt/windows/views/time_view.h"
#include "qt/windows/views/view_windows.h"
#include "ui_fakes.h"
#include "view_fixtures.h"
#include "views/selected_data_window.h"
#include "window_fakes.h"

// Failure messages show texts rather than their bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace brinmar::qt {

// Cancels every modal window it is asked to show.
class cancelling_modal_host : public modal_host {
public:
    void run_modal(modal_form& form) override {
        ++showings;
        form.FormClose();
    }
    int showings = 0;
};

// `count` records one second apart (record i at i * 1000 ms) over three
// channels, a at 412, 532 and 676 nm and c at 412.5, 531.8 and 676.3 nm; the
// corrections are off, so every drawn value is a stored one. Absorption
// a[j] = 0.1 * (j + 1) + 0.01 * (i mod 10) and attenuation c[j] = a[j] + 0.5:
// the two channels never meet and neighbouring records differ.
inline HYP_Data ramp_data_set(int count) {
    HYP_Data d = brinmar::testing::data_set_with_lists({412.0, 532.0, 676.0}, {412.5, 531.8, 676.3});
    d.assign_ts_coefficients();
    for (int i = 0; i < count; ++i) {
        hyp_data r{i * 1000.0, {}, {}};
        for (int j = 0; j < 3; ++j) {
            r.a.push_back(0.1 * (j + 1) + 0.01 * (i % 10));
            r.c.push_back(r.a.back() + 0.5);
        }
        d.append_record(r);
    }
    return d;
}

class views_on_a_main_window : public ::testing::Test, protected fakes::window_fakes {
protected:
    views_on_a_main_window() : window_fakes(1796260419) {
        main.FormActivate(spectral_panel, time_panel, data_panel);
        main.keep_selected_data_window(data_window);
        main.make_plot_frames_with(*windows);
        windows->sync(main);
        // The built-in views sit in the main form's panels; here they are
        // windows of their own, shown so that they take the user's input.
        time_panel.resize(628, 439);
        time_panel.show();
        spectral_panel.resize(628, 439);
        spectral_panel.show();
    }

    // The data set replaced and attached to every frame, as opening a file does.
    void open(HYP_Data d) {
        main.data = std::make_unique<HYP_Data>(std::move(d));
        for (TFr_ParentFrame* frame : main.frames) frame->attach_data(main.data.get());
        windows->sync(main);
    }

    // The pixel of plot coordinates (x, y) in the plot's drawing area.
    static QPoint pixel_of(qt_plot& plot, double x, double y) {
        QCustomPlot& custom = plot.custom_plot();
        custom.replot();
        return {static_cast<int>(std::lround(custom.xAxis->coordToPixel(x))),
                static_cast<int>(std::lround(custom.yAxis->coordToPixel(y)))};
    }
    static void click(qt_plot& plot, QPoint at) {
        QTest::mouseClick(&plot.custom_plot(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // A picture of `widget` once the plots have drawn what they were given.
    static void screenshot(QWidget& widget, const char* name) {
        QCoreApplication::processEvents();
        brinmar::testing::save_screenshot(widget, name);
    }

    // What SG_List shows in a cell.
    QString list_cell(int row, int column) const {
        const QTableWidgetItem* item = data_panel.widgets.SG_List->item(row, column);
        return item ? item->text() : QString();
    }

    TF_Main main{toolkit()};
    const handler_runner run = [this](const std::function<void()>& handler) {
        main.run_handler(handler);
        if (windows) windows->sync(main);
    };

    fakes::scripted_save_file_dialog data_save_dialog;
    cancelling_modal_host modal;
    TF_MakeWater make_water{boxes};
    data_view data_panel{{data_save_dialog, boxes, modal, make_water, main.PostProcess.PD_Scattering,
                          main.PostProcess.E_ScatWL},
                         run};
    TF_FData data_window{data_panel};
    wavelength_plot_view spectral_panel{run};
    time_view time_panel{main, run};
    std::unique_ptr<view_windows> windows = std::make_unique<view_windows>(main, run);
};

}  // namespace brinmar::qt
