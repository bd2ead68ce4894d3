#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/adapters/qt_modal_host.h"
#include "views/make_water_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace brinmar::qt {

class qt_plot;

// "Make Water Cal": the temperature on the left, the spectra that will become
// the water calibration on the right. The caller fills the form before each
// showing; every showing draws the form's two spectra afresh and fits the
// axes to them.
class make_water_window : public modal_window {
public:
    static constexpr int initial_width = 851;
    static constexpr int initial_height = 413;
    // Channels of the plot.
    static constexpr int absorption_channel = 0;
    static constexpr int attenuation_channel = 1;

    explicit make_water_window(TF_MakeWater& form, QWidget* parent = nullptr);

    void model_to_widgets() override;
    void widgets_to_model() override;

    QLineEdit* E_Temp;
    // Hidden, with their labels.
    QComboBox* PD_Scattering;
    QLineEdit* E_ScatWL;
    qt_plot* plot;
    QPushButton* B_OK;
    QPushButton* B_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void draw_spectra();

    TF_MakeWater& dialog_;
};

}  // namespace brinmar::qt
