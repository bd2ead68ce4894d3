#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

#include "qt/windows/views/control_drawing.h"
#include "views/reference_frame.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace brinmar::qt {

// The reference-spectra view on screen: widget and frame model in one
// object, owned as time_view describes. Its controls have no handlers; what
// the user sets is only written into the model.
class reference_view : public QWidget, private view_plot, public TFr_Reference {
public:
    static constexpr int design_width = 715;   // pixels
    static constexpr int design_height = 441;  // pixels

    explicit reference_view(QWidget* parent = nullptr);

    // Called after set_reader, which the model does not announce.
    void draw_controls();

    qt_plot& plot() { return view_plot::plot; }

    struct control_widgets {
        QScrollBar* SB_Number;
        QCheckBox* CheckBox1;
        QCheckBox* CheckBox2;
        QLabel* Label1;
    };
    control_widgets widgets;
};

}  // namespace brinmar::qt
