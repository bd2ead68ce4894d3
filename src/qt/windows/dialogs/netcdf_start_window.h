#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/netcdf_start_query.h"
#include "qt/adapters/qt_modal_host.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace brinmar::qt {

// "Start of the Acquisition": the box of Save As NetCDF that asks for the
// start in UTC.
class netcdf_start_window : public modal_window {
public:
    static constexpr int initial_width = 420;
    static constexpr int initial_height = 180;

    explicit netcdf_start_window(netcdf_start_query& form, QWidget* parent = nullptr);

    void model_to_widgets() override;
    void widgets_to_model() override;

    QLabel* L_Explanation;
    QLineEdit* E_Start;
    QPushButton* B_Cancel;
    QPushButton* B_OK;

private:
    netcdf_start_query& query_;
};

}  // namespace brinmar::qt
