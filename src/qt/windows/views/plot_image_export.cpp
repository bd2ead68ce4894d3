/*
 * Lets the user save a plot as a PNG, PDF or SVG image. serve registers save_image with the plot.
 * save_image asks for a file name, derives the file and its format from the typed name and the
 * chosen filter, asks for a size in an image_size_dialog, and writes the image in that format. A
 * write that returns false is reported through failures_. The last accepted size is kept and
 * offered the next time.
 */
#include "qt/windows/views/plot_image_export.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "qt/adapters/qt_plot.h"
#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

// The spin box's range keeps every typed side between image_size::min_side and max_side.
QSpinBox* side_box(const char* name, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(image_size::min_side, image_size::max_side);
    box->setValue(value);
    return box;
}

}  // namespace

image_size_dialog::image_size_dialog(image_size proposed, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TF_ImageSize"));
    setWindowTitle(QStringLiteral("Image Size"));
    // The proposed size is brought within the limits first, so the boxes never start out of range.
    const image_size start = proposed.within_limits();
    E_Width = side_box("E_Width", start.width);
    E_Height = side_box("E_Height", start.height);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    // Pixels of a PNG or SVG; a PDF page takes them as points.
    layout->addRow(QStringLiteral("Width:"), E_Width);
    layout->addRow(QStringLiteral("Height:"), E_Height);
    layout->addRow(buttons);
}

// The boxes' values are passed through within_limits again before they are returned.
image_size image_size_dialog::chosen() const { return image_size{E_Width->value(), E_Height->value()}.within_limits(); }

void plot_image_export::serve(qt_plot& plot) {
    // The plot calls this back when the user asks to save its image. The plot is captured by
    // reference, so it must outlive that callback.
    plot.offer_save_image([this, &plot] { save_image(plot); });
}

void plot_image_export::save_image(qt_plot& plot) {
    dialog_.set_title(save_image_caption);
    dialog_.set_filter(image_filter);
    dialog_.set_file_name(proposed_image_name(to_std_string(plot.title_text())));
    // Names are completed while the dialog runs: image_file_for works out the path from the typed
    // name and the current filter.
    dialog_.complete_names_with([](const std::string& typed, int filter) { return image_file_for(typed, filter).path; });
    const auto chosen = dialog_.run("save_image");
    // A cancelled file dialog ends here, before the size is asked for.
    if (!chosen) return;
    const image_file file = image_file_for(*chosen, dialog_.selected_filter());

    const QSize on_screen = plot.picture_size();
    // The size last accepted is proposed; on the first save the plot's size on screen is proposed
    // instead. The plot is the dialog's parent.
    image_size_dialog ask(last_size_.value_or(image_size{on_screen.width(), on_screen.height()}), &plot);
    if (ask.exec() != QDialog::Accepted) return;
    const image_size size = ask.chosen();
    // The size is remembered only once the size dialog has been accepted.
    last_size_ = size;

    const QString path = to_qstring(file.path);
    bool written = false;
    switch (file.format) {
        case image_format::png: written = plot.write_png(path, size.width, size.height); break;
        case image_format::pdf: written = plot.write_pdf(path, size.width, size.height); break;
        case image_format::svg: written = plot.write_svg(path, size.width, size.height); break;
    }
    // A failed write gives a message naming the path; nothing is reported after a successful
    // write.
    if (!written) failures_.report("Unable to save the image to " + file.path + ".");
}

}  // namespace brinmar::qt
