#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/factory_calibration_query.h"
#include "qt/adapters/qt_modal_host.h"

class QLineEdit;
class QPushButton;

namespace brinmar::qt {

// "Who made that devfile, anyway?": asks for the factory calibration
// temperature the device file did not give.
class factory_calibration_window : public modal_window {
public:
    static constexpr int initial_width = 274;
    static constexpr int initial_height = 193;

    explicit factory_calibration_window(TF_FacCalQuery& form, QWidget* parent = nullptr);

    void model_to_widgets() override;
    void widgets_to_model() override;

    QLineEdit* E_Temperature;
    QPushButton* B_Cancel;
    QPushButton* B_OK;

private:
    TF_FacCalQuery& query_;
};

}  // namespace brinmar::qt
