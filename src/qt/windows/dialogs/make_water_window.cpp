/*
 * Builds the Make Water Cal box: the temperature edit and hidden scattering fields on the left,
 * and on the right a plot of the TF_MakeWater form's absorption and attenuation spectra.
 * model_to_widgets and widgets_to_model move the field values between the widgets and the form,
 * while the spectra are drawn only when the window is shown. draw_spectra addresses the channels
 * by the constants 0 and 1, so the two add_channel calls must keep absorption first and
 * attenuation second.
 */
#include "qt/windows/dialogs/make_water_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

#include "qt/adapters/qt_plot.h"
#include "qt/adapters/qt_text.h"
#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"
#include "views/axis_titles.h"

namespace brinmar::qt {

namespace {

// Short form for the UTF-8 constants of TF_MakeWater.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

make_water_window::make_water_window(TF_MakeWater& form, QWidget* parent)
    : modal_window(form, parent), dialog_(form) {
    setObjectName(QStringLiteral("F_MakeWater"));
    setWindowTitle(text(TF_MakeWater::caption));

    auto* origin = new QLabel(text(TF_MakeWater::origin_label));
    origin->setWordWrap(true);

    E_Temp = named<QLineEdit>("E_Temp");
    auto* temperature = new QLabel(text(TF_MakeWater::temperature_label));
    temperature->setBuddy(E_Temp);

    PD_Scattering = named<QComboBox>("PD_Scattering");
    E_ScatWL = named<QLineEdit>("E_ScatWL");
    auto* scattering = new QLabel(text(TF_MakeWater::scattering_label));
    auto* scattering_wl = new QLabel(text(TF_MakeWater::scattering_wl_label));
    // Kept for the caller, which copies the post-processing tab's choice into
    // them; nobody reads them back, so the user is not shown them.
    for (QWidget* hidden : {static_cast<QWidget*>(scattering), static_cast<QWidget*>(PD_Scattering),
                            static_cast<QWidget*>(scattering_wl), static_cast<QWidget*>(E_ScatWL)})
        hidden->setVisible(false);

    B_OK = named<QPushButton>("B_OK", text(TF_MakeWater::ok_caption));
    B_OK->setDefault(true);
    B_Cancel = named<QPushButton>("B_Cancel", text(TF_MakeWater::cancel_caption));

    plot = named<qt_plot>("plot");
    plot->set_title(TF_MakeWater::plot_title);
    plot->set_toolbar_visible(false);
    plot->x_axis().set_title(axis_titles::wavelength);
    plot->y_axis().set_title(axis_titles::coefficients);
    plot->add_channel(TF_MakeWater::absorption_title, ui::channel_style::lines_with_markers);
    // Only attenuation gets an explicit colour, blue; absorption keeps the colour the plot gives a
    // new channel.
    const int attenuation = plot->add_channel(TF_MakeWater::attenuation_title, ui::channel_style::lines_with_markers);
    plot->set_channel_colour(attenuation, ui::blue);

    auto* fields = new QGridLayout;
    fields->addWidget(temperature, 0, 0);
    fields->addWidget(E_Temp, 0, 1);
    fields->addWidget(new QLabel(text(TF_MakeWater::unit_label)), 0, 2);
    fields->addWidget(scattering, 1, 0);
    // The scattering rows have no unit label, so their widgets span columns 1 and 2.
    fields->addWidget(PD_Scattering, 1, 1, 1, 2);
    fields->addWidget(scattering_wl, 2, 0);
    fields->addWidget(E_ScatWL, 2, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancel);

    auto* left = new QVBoxLayout;
    left->addWidget(origin);
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    // Stretch 1 gives the plot all extra width.
    layout->addWidget(plot, 1);

    resize_for_contents(*this, {initial_width, initial_height});

    connect(B_OK, &QPushButton::clicked, this, [this] { run_handler([this] { dialog_.B_OKClick(); }); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { run_handler([this] { dialog_.B_CancelClick(); }); });
}

void make_water_window::model_to_widgets() {
    E_Temp->setText(to_qstring(dialog_.E_Temp));
    QStringList items;
    for (const auto& item : dialog_.PD_Scattering_Items) items.append(to_qstring(item));
    // The list is cleared before it is filled, so repeated showings replace the items rather than
    // append to them.
    PD_Scattering->clear();
    PD_Scattering->addItems(items);
    // The index comes from the form, so the copied post-processing choice is the one selected.
    PD_Scattering->setCurrentIndex(dialog_.PD_Scattering_ItemIndex);
    E_ScatWL->setText(to_qstring(dialog_.E_ScatWL));
}

void make_water_window::widgets_to_model() {
    dialog_.E_Temp = to_std_string(E_Temp->text());
    dialog_.PD_Scattering_ItemIndex = PD_Scattering->currentIndex();
    dialog_.E_ScatWL = to_std_string(E_ScatWL->text());
}

void make_water_window::showEvent(QShowEvent* event) {
    // Drawn when the window appears rather than with the other fields, so that
    // a refused OK does not undo the user's zoom.
    if (!event->spontaneous()) draw_spectra();
    modal_window::showEvent(event);
}

void make_water_window::draw_spectra() {
    plot->set_points(absorption_channel, dialog_.absorption.wavelengths_nm, dialog_.absorption.values);
    plot->set_points(attenuation_channel, dialog_.attenuation.wavelengths_nm, dialog_.attenuation.values);
    // Both axes are fitted afresh to the new points, dropping any earlier zoom.
    plot->x_axis().zoom_to_fit();
    plot->y_axis().zoom_to_fit();
}

}  // namespace brinmar::qt
