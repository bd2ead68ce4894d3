#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace brinmar {
struct lag_estimate;
}

namespace brinmar::qt {

class qt_plot;

// "F_TimeShift": laid out for comparing a series of one data set with a
// series of another and shifting them against each other in time. It has no
// behaviour yet: the window exists, hidden, with its controls in their
// initial state.
class time_shift_window : public QWidget {
public:
    static constexpr int initial_width = 1121;
    static constexpr int initial_height = 751;

    explicit time_shift_window(QWidget* parent = nullptr);

    // Shows a lag search: the correlation against lag (ms) in the plot, the
    // searched range in "Min" and "Max", the estimate in the text box.
    void show_lag(const lag_estimate& estimate);

    // The selection of one data set.
    struct data_set_controls {
        QComboBox* source;   // "ac data" / "CTD data"
        QComboBox* variable; // "Temperature" / "Salinity" / "Depth"
        QComboBox* channel;  // "a" / "c"
        QLineEdit* wavelength;
        QToolButton* wavelength_up;
        QToolButton* wavelength_down;
    };
    data_set_controls first;
    data_set_controls second;
    QCheckBox* CB_Points;
    QCheckBox* CB_Invert;
    qt_plot* plot;
    QLineEdit* E_Min;
    QScrollBar* SB_Shift;
    QLineEdit* E_Max;
    QLineEdit* Edit4;
    QPushButton* Button1;
};

}  // namespace brinmar::qt
