/*
 * Shows the result of a time lag search: a plot of the correlation against the lag, and a label
 * that sums it up in words. The constructor adds one plot channel, which has index 0, and a Close
 * button. show_lag fills that channel with the lags whose correlation is finite, fits both axes,
 * fills L_Result from result_text, and brings the window to the front. result_text is static and
 * uses no widget state.
 */
#include "qt/windows/dialogs/time_shift_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ctd_lag.h"
#include "qt/adapters/qt_plot.h"
#include "qt/adapters/widget_names.h"
#include "qt/windows/dialogs/window_size.h"

namespace brinmar::qt {

namespace {

// Numbers as the files write them, whatever the desktop's locale.
QString number_text(double value, int decimals = -1) {
    // The C locale always uses a point for the decimal. Without a decimals argument the number
    // gets up to 15 significant digits, for example 5000 gives "5000"; with 4 decimals, 0.99963
    // gives "0.9996".
    return decimals < 0 ? QLocale::c().toString(value, 'g', 15) : QLocale::c().toString(value, 'f', decimals);
}

}  // namespace

time_shift_window::time_shift_window(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_TimeShift"));
    setWindowTitle(QString::fromUtf8(caption));

    plot = named<qt_plot>("plot");
    plot->set_title(plot_title);
    // Channel 0, the one show_lag fills.
    plot->add_channel("Correlation", ui::channel_style::lines_with_markers);
    plot->x_axis().set_title(lag_axis_title);
    plot->y_axis().set_title(correlation_axis_title);
    plot->set_toolbar_buttons(true, false);  // no data cursors to grab with here

    L_Result = named<QLabel>("L_Result");
    L_Result->setWordWrap(true);
    L_Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    B_Close = named<QPushButton>("B_Close", QStringLiteral("Close"));
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    auto* under = new QHBoxLayout;
    under->addWidget(L_Result, 1);
    under->addWidget(B_Close, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot, 1);
    layout->addLayout(under);

    resize_for_contents(*this, {initial_width, initial_height});
}

// Takes the first and last entries of lags_ms as the searched range, so the text is right only
// when they are the lowest and highest lags.
QString time_shift_window::result_text(const lag_estimate& estimate) {
    QString text = QStringLiteral("Lag %1 ms, correlation r = %2 (the series %3")
                       .arg(number_text(estimate.lag_ms), number_text(estimate.correlation, 4),
                            QString::fromUtf8(lag_sense_text(estimate)));
    // With no candidate lags, the range clause is left out and the bracket closes straight after
    // the sense text.
    if (!estimate.lags_ms.empty())
        text += QStringLiteral("; lags from %1 to %2 ms searched")
                    .arg(number_text(estimate.lags_ms.front()), number_text(estimate.lags_ms.back()));
    return text + QStringLiteral("). It is now the Time Lag of the post-processing tab.");
}

void time_shift_window::show_lag(const lag_estimate& estimate) {
    std::vector<double> lags, correlations;
    for (std::size_t i = 0; i < estimate.lags_ms.size(); ++i) {
        // Skips lags whose correlation is NaN or infinite, so they are neither drawn nor used by
        // zoom_to_fit. correlations must have at least as many entries as lags_ms.
        if (!std::isfinite(estimate.correlations[i])) continue;
        lags.push_back(estimate.lags_ms[i]);
        correlations.push_back(estimate.correlations[i]);
    }
    plot->set_points(0, lags, correlations);
    // The axes are fitted again on each call, so a new search is not shown with the old search's
    // range.
    plot->x_axis().zoom_to_fit();
    plot->y_axis().zoom_to_fit();
    L_Result->setText(result_text(estimate));
    // raise and activateWindow bring the window forward when it is already open behind another
    // window.
    show();
    raise();
    activateWindow();
}

}  // namespace brinmar::qt
