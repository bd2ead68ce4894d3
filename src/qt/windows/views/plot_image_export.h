#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <QDialog>

#include "ui/failure_report.h"
#include "ui/file_dialogs.h"
#include "views/plot_image.h"

class QSpinBox;

namespace brinmar::qt {

class qt_plot;

// Asks for the width and height of a picture ("Image Size", two boxes and
// OK/Cancel), starting from `proposed`.
class image_size_dialog : public QDialog {
public:
    explicit image_size_dialog(image_size proposed, QWidget* parent = nullptr);

    image_size chosen() const;

    QSpinBox* E_Width;
    QSpinBox* E_Height;
};

// "Save Image..." on the menu of every plot it serves: the save dialog
// (purpose "save_image", the file name from the plot's title, the image
// filter), then the size (the size last chosen, at first the plot's size on
// screen), then the picture in the format the name or filter decides
// (image_file_for). A file that cannot be written is reported:
// "Unable to save the image to <path>.".
//
// The plots served must not outlive this object.
class plot_image_export {
public:
    plot_image_export(ui::save_file_dialog& dialog, ui::failure_report& failures)
        : dialog_(dialog), failures_(failures) {}

    void serve(qt_plot& plot);
    void save_image(qt_plot& plot);

private:
    ui::save_file_dialog& dialog_;
    ui::failure_report& failures_;
    std::optional<image_size> last_size_;
};

}  // namespace brinmar::qt
