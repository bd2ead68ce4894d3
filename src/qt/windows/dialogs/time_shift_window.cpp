#include "qt/windows/dialogs/time_shift_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/ctd_lag.h"
#include "qt/adapters/qt_plot.h"
#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

constexpr const char* caption = "F_TimeShift";
constexpr const char* plot_title = "Untitled";
constexpr const char* channel_title = "Channel 1";
constexpr const char* first_title = "First Data Set";
constexpr const char* second_title = "Second Data Set";
constexpr const char* sources[] = {"ac data", "CTD data"};
constexpr const char* variables[] = {"Temperature", "Salinity", "Depth"};
constexpr const char* channels[] = {"a", "c"};
constexpr const char* wavelength_text = "0";
constexpr const char* points_caption = "Use points instead of lines";
constexpr const char* invert_caption = "Invert Var 2";
constexpr const char* min_label = "Min";
constexpr const char* min_text = "-2000";
constexpr const char* max_label = "Max";
constexpr const char* max_text = "2000";
constexpr int shift_position = 50;
constexpr int shift_maximum = 100;
constexpr const char* edit_text = "Edit4";
constexpr const char* button_caption = "Button1";

template <std::size_t N>
QComboBox* list(const QByteArray& name, const char* const (&items)[N], int shown) {
    auto* box = named<QComboBox>(name.constData());
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    box->setCurrentIndex(shown);
    return box;
}

// `n` is 1 or 2: the names carry it as the window's own names do (E1_wl).
QGroupBox* data_set_box(time_shift_window::data_set_controls& controls, int n, const char* title, int source) {
    const QByteArray number = QByteArray::number(n);
    controls.source = list("PD" + number + "_Source", sources, source);
    controls.variable = list("PD" + number + "_Variable", variables, 0);
    controls.channel = list("PD" + number + "_Channel", channels, 0);
    controls.wavelength = named<QLineEdit>(("E" + number + "_wl").constData(), QString::fromUtf8(wavelength_text));
    controls.wavelength_up = named<QToolButton>(("UD" + number + "_wl_Up").constData());
    controls.wavelength_up->setArrowType(Qt::UpArrow);
    controls.wavelength_down = named<QToolButton>(("UD" + number + "_wl_Down").constData());
    controls.wavelength_down->setArrowType(Qt::DownArrow);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(controls.wavelength_up);
    arrows->addWidget(controls.wavelength_down);
    auto* wavelength = new QHBoxLayout;
    wavelength->addWidget(controls.wavelength, 1);
    wavelength->addLayout(arrows);

    auto* box = named<QGroupBox>(("GB_DataSet" + number).constData(), QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(controls.source);
    layout->addWidget(controls.variable);
    layout->addWidget(controls.channel);
    layout->addLayout(wavelength);
    return box;
}

}  // namespace

time_shift_window::time_shift_window(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_TimeShift"));
    setWindowTitle(QString::fromUtf8(caption));

    auto* selection = new QVBoxLayout;
    selection->addWidget(data_set_box(first, 1, first_title, 0));
    selection->addWidget(data_set_box(second, 2, second_title, 1));
    CB_Points = named<QCheckBox>("CB_Points", QString::fromUtf8(points_caption));
    CB_Invert = named<QCheckBox>("CB_Invert", QString::fromUtf8(invert_caption));
    selection->addWidget(CB_Points);
    selection->addWidget(CB_Invert);
    selection->addStretch(1);

    plot = named<qt_plot>("plot");
    plot->set_title(plot_title);
    plot->add_channel(channel_title, ui::channel_style::lines_with_markers);

    E_Min = named<QLineEdit>("E_Min", QString::fromUtf8(min_text));
    E_Max = named<QLineEdit>("E_Max", QString::fromUtf8(max_text));
    SB_Shift = named<QScrollBar>("SB_Shift", Qt::Horizontal);
    SB_Shift->setRange(0, shift_maximum);
    SB_Shift->setValue(shift_position);
    auto* shift = new QGridLayout;
    shift->addWidget(new QLabel(QString::fromUtf8(min_label)), 0, 0);
    shift->addWidget(new QLabel(QString::fromUtf8(max_label)), 0, 2, Qt::AlignRight);
    shift->addWidget(E_Min, 1, 0);
    shift->addWidget(SB_Shift, 1, 1);
    shift->addWidget(E_Max, 1, 2);
    shift->setColumnStretch(1, 1);

    Edit4 = named<QLineEdit>("Edit4", QString::fromUtf8(edit_text));
    Button1 = named<QPushButton>("Button1", QString::fromUtf8(button_caption));
    auto* under = new QHBoxLayout;
    under->addStretch(1);
    under->addWidget(Edit4);
    under->addWidget(Button1);
    under->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(plot, 1);
    right->addLayout(shift);
    right->addLayout(under);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(selection);
    layout->addLayout(right, 1);

    resize_for_contents(*this, {initial_width, initial_height});
}

void time_shift_window::show_lag(const lag_estimate& estimate) {
    std::vector<double> lags, correlations;
    for (std::size_t i = 0; i < estimate.lags_ms.size(); ++i) {
        if (!std::isfinite(estimate.correlations[i])) continue;
        lags.push_back(estimate.lags_ms[i]);
        correlations.push_back(estimate.correlations[i]);
    }
    plot->set_title("Correlation of the CTD temperature with the meter against lag (ms)");
    plot->set_channel_title(0, "Correlation");
    plot->set_points(0, lags, correlations);
    plot->x_axis().zoom_to_fit();
    plot->y_axis().zoom_to_fit();
    if (!estimate.lags_ms.empty()) {
        E_Min->setText(QString::number(estimate.lags_ms.front()));
        E_Max->setText(QString::number(estimate.lags_ms.back()));
    }
    Edit4->setText(QStringLiteral("Lag %1 ms, correlation %2")
                       .arg(QString::number(estimate.lag_ms), QString::number(estimate.correlation, 'f', 4)));
    show();
    raise();
    activateWindow();
}

}  // namespace brinmar::qt
