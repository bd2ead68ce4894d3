#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

class QLabel;

namespace brinmar::qt {

// "Scattering corrections": the explanation of the four scattering
// corrections of the reflecting tube, offered as help beside the scattering
// choices. A window of its own, not modal, read only: each method's example
// settings are written out as text, so nothing looks as if it could be set
// here. Its contents scroll, so that it fits a 1366 x 768 screen (and never
// starts larger than the screen it opens on).
class scattering_help_window : public QWidget {
public:
    static constexpr int initial_width = 736;
    static constexpr int initial_height = 600;

    explicit scattering_help_window(QWidget* parent = nullptr);

    // One per section, in the order of TForm1::sections. A section without
    // the option about results below zero has nullptr there.
    struct section_texts {
        QLabel* method;   // the method's name, as a heading
        QLabel* setting;  // "Reference Wavelength: 715 nm"
        QLabel* option;   // "Option: Do not subtract ..."
    };
    section_texts sections[4];
};

}  // namespace brinmar::qt
