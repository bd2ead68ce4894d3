#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_box.h"
#include "qt/adapters/qt_modal_host.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace brinmar::qt {

// "About": a fixed-size box, centred on the screen, with the program's icon,
// name, version and build note over an OK button.
class about_window : public modal_window {
public:
    static constexpr int initial_width = 297;
    static constexpr int initial_height = 213;

    explicit about_window(TAboutBox1& form, QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;
    QLabel* Copyright;
    QLabel* Licence;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TAboutBox1& box_;
};

}  // namespace brinmar::qt
