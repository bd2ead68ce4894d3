#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

class QLabel;
class QPushButton;

namespace brinmar {
struct lag_estimate;
}

namespace brinmar::qt {

class qt_plot;

// "Time Lag": what the Time Lag Utility found. The correlation of the CTD
// with the meter against the lag (ms), and the estimate in words; the
// estimate is already the post-processing tab's Time Lag when this shows.
// The window only shows: choosing other series or a lag by hand is the
// post-processing tab's job.
class time_shift_window : public QWidget {
public:
    static constexpr const char* caption = "Time Lag";
    static constexpr const char* plot_title = "Correlation of the CTD temperature with the meter";
    static constexpr const char* lag_axis_title = "Lag (ms)";
    static constexpr const char* correlation_axis_title = "Correlation r";
    static constexpr int initial_width = 760;
    static constexpr int initial_height = 480;

    explicit time_shift_window(QWidget* parent = nullptr);

    // Shows a lag search: every candidate lag with a correlation in the
    // plot, the estimate and the searched range in L_Result, the window in
    // front.
    void show_lag(const lag_estimate& estimate);
    // "Lag 5000 ms, correlation r = 0.9996 (the series taken to rise as the
    // water warms; lags from -30000 to 30000 ms searched). It is now the Time
    // Lag of the post-processing tab." The correlation is that of the series
    // as they are: negative for a series taken to fall.
    static QString result_text(const lag_estimate& estimate);

    qt_plot* plot;
    QLabel* L_Result;
    QPushButton* B_Close;  // "Close"
};

}  // namespace brinmar::qt
