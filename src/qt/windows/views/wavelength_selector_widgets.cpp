/*
 * Builds and draws the two channel selectors that the time-series and depth views share. The
 * constructor creates the widgets, places them in a grid, and connects each bar. A bar move writes
 * the position into the frame, runs its change handler through `run`, and asks the owning view to
 * redraw. draw copies the frame's state back into every widget.
 */
#include "qt/windows/views/wavelength_selector_widgets.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

#include "qt/windows/views/control_drawing.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// The longest caption the selectors show.
constexpr const char* widest_caption = "C wavelength: 8888.8";

}  // namespace

wavelength_selector_widgets::wavelength_selector_widgets(wavelength_selector_frame& frame, handler_runner run,
                                                         std::function<void()> draw_view)
    : grid(new QGridLayout),
      SB_awl(named<QScrollBar>("SB_awl", Qt::Horizontal)),
      L_awl(named<QLabel>("L_awl")),
      SB_cwl(named<QScrollBar>("SB_cwl", Qt::Horizontal)),
      L_cwl(named<QLabel>("L_cwl")),
      CB_Sync(named<QCheckBox>("CB_Sync", QStringLiteral("Synchronize Wavelengths"))) {
    reserve_width(*L_awl, widest_caption);
    reserve_width(*L_cwl, widest_caption);
    // A trough click moves one step. The minimum width keeps the bars usable beside the wide
    // labels.
    for (QScrollBar* bar : {SB_awl, SB_cwl}) {
        bar->setPageStep(1);
        bar->setMinimumWidth(120);
    }

    grid->addWidget(L_cwl, 0, 0);
    grid->addWidget(SB_cwl, 0, 1);
    grid->addWidget(L_awl, 1, 0);
    grid->addWidget(SB_awl, 1, 1);
    grid->setColumnStretch(1, 1);

    // run and draw_view are copied into each lambda, so the connections outlive the constructor's
    // parameters. frame is captured by reference and must outlive the bars. The bar is the context
    // object, so the connection ends when the bar is deleted.
    QObject::connect(SB_awl, &QScrollBar::valueChanged, SB_awl, [&frame, run, draw_view](int position) {
        frame.SB_awl.Position = position;
        run_through(run, [&frame] { frame.SB_awlChange(); });
        draw_view();
    });
    QObject::connect(SB_cwl, &QScrollBar::valueChanged, SB_cwl, [&frame, run, draw_view](int position) {
        frame.SB_cwl.Position = position;
        run_through(run, [&frame] { frame.SB_cwlChange(); });
        draw_view();
    });
    // There is no handler: the value is only stored in the frame.
    QObject::connect(CB_Sync, &QCheckBox::clicked, CB_Sync, [&frame](bool checked) { frame.CB_Sync.Checked = checked; });
}

// The qt:: qualification is needed because this member named draw hides the free draw overloads.
void wavelength_selector_widgets::draw(const wavelength_selector_frame& frame) {
    qt::draw(*SB_awl, frame.SB_awl);
    qt::draw(*L_awl, frame.L_awl);
    qt::draw(*SB_cwl, frame.SB_cwl);
    qt::draw(*L_cwl, frame.L_cwl);
    qt::draw(*CB_Sync, frame.CB_Sync);
}

}  // namespace brinmar::qt
