#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include "app/ctd_column_chooser.h"
#include "qt/adapters/qt_modal_host.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brinmar::qt {

// "Choose CTD columns": the file's first lines on the left, the four column
// edits, the time unit (a list that cannot be typed into) and the buttons on
// the right. The caller starts the showing
// (FormShow) before the modal host shows the window.
class ctd_column_chooser_window : public modal_window {
public:
    // Client size of the first showing, in pixels.
    static constexpr int initial_width = 527;
    static constexpr int initial_height = 253;

    explicit ctd_column_chooser_window(TF_LoadCTD& form, QWidget* parent = nullptr);

    void model_to_widgets() override;
    void widgets_to_model() override;

    // The preview: read-only, fixed pitch, lines never wrapped, so that the
    // file's columns line up as they are in the file.
    QPlainTextEdit* RichEdit1;
    QLineEdit* E_timecol;
    QLineEdit* E_prescol;
    QLineEdit* E_tempcol;
    QLineEdit* E_salncol;
    QComboBox* PD_TimeUnit;
    QPushButton* B_Cancel;
    QPushButton* B_OK;

private:
    TF_LoadCTD& chooser_;
    // What the preview shows, so that redrawing after a refused OK keeps the
    // user's scroll position.
    QString preview_text_;
};

}  // namespace brinmar::qt
