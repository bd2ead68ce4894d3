/*
 * Builds the reference-spectra widget on its TFr_Reference model, with the plot on top and a row
 * below holding the scroll bar, the two check boxes and the label. What the user sets is copied
 * into the model's control state and no handler runs. draw_controls copies the model's state back
 * into the widgets.
 */
#include "qt/windows/views/reference_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

// view_plot is listed before TFr_Reference among the bases, so its plot is already constructed
// when the model is given it.
reference_view::reference_view(QWidget* parent)
    : QWidget(parent),
      TFr_Reference(view_plot::plot),
      widgets{
          named<QScrollBar>("SB_Number", Qt::Horizontal),
          named<QCheckBox>("CheckBox1", QStringLiteral("CheckBox1")),
          named<QCheckBox>("CheckBox2", QStringLiteral("CheckBox2")),
          named<QLabel>("Label1"),
      } {
    view_plot::plot.setObjectName(QStringLiteral("iPlot1"));
    resize(design_width, design_height);

    // Only the model field changes and nothing is redrawn, because the widget already shows the
    // value the user set.
    connect(widgets.SB_Number, &QScrollBar::valueChanged, this, [this](int position) { SB_Number.Position = position; });
    connect(widgets.CheckBox1, &QCheckBox::clicked, this, [this](bool checked) { CheckBox1.Checked = checked; });
    connect(widgets.CheckBox2, &QCheckBox::clicked, this, [this](bool checked) { CheckBox2.Checked = checked; });

    auto* controls = new QHBoxLayout;
    controls->addWidget(widgets.SB_Number, 1);
    controls->addWidget(widgets.CheckBox1);
    controls->addWidget(widgets.CheckBox2);
    controls->addWidget(widgets.Label1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&plot(), 1);
    layout->addLayout(controls);

    // The first drawing replaces the toolkit's default values with the model's starting state.
    draw_controls();
}

void reference_view::draw_controls() {
    draw(*widgets.SB_Number, SB_Number);
    draw(*widgets.CheckBox1, CheckBox1);
    draw(*widgets.CheckBox2, CheckBox2);
    draw(*widgets.Label1, Label1);
}

}  // namespace brinmar::qt
