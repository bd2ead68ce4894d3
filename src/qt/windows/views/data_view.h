#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

#include "qt/windows/views/control_drawing.h"
#include "qt/windows/views/handler_runner.h"
#include "views/data_frame.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace brinmar::qt {

// What the selected-data view asks through, besides its own plot. All owned
// by the caller and outliving the view.
struct data_view_toolkit {
    ui::save_file_dialog& SaveDialog1;  // with overwrite prompt
    ui::message_boxes& message_boxes;
    modal_host& modal;
    TF_MakeWater& make_water;
    // The post-processing tab's scattering choice and reference wavelength.
    const list_box& scattering_choice;
    const edit_box& scattering_wavelength;
};

// The selected-data frame on screen: widget and frame model in one object,
// owned as time_view describes (the program keeps it for the selected-data
// window). The plot of the picked spectra on top; below it SG_List, one row
// per pick with the columns "Spectra Shown:", "Time:" and "Depth:", and the
// command buttons with the note beside it.
//
// The user highlights a rectangle of cells; before each command the rows it
// spans (or, with none, the current cell's row) are written into the
// model's SG_List, which decides what the command works on.
class data_view : public QWidget, private view_plot, public TFr_Data {
public:
    static constexpr int list_height = 150;  // pixels

    // `run` calls the model's handlers for the user (empty: directly).
    explicit data_view(data_view_toolkit toolkit, handler_runner run = {}, QWidget* parent = nullptr);

    using TFr_Data::data;

    void attach_data(HYP_Data* data) override;
    void refresh() override;

    void draw_controls();

    qt_plot& plot() { return view_plot::plot; }

    struct control_widgets {
        QTableWidget* SG_List;
        QPushButton* B_SaveSelected;
        QPushButton* B_RemoveSelected;
        QPushButton* B_RemoveAll;
        QPushButton* B_SaveWater;
        QPushButton* B_SaveDev;
        QPushButton* B_STD;
        QLabel* L_Note;
    };
    control_widgets widgets;

private:
    // The user's highlight into the model's SG_List.
    void write_highlight();
    // Connects `button` to the model's `handler`, run with the highlight.
    void bind(QPushButton* button, void (TFr_Data::*handler)());

    handler_runner run_;
};

}  // namespace brinmar::qt
