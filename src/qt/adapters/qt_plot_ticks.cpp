// Axis titles and clock-time tick labels of qt_plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <qcustomplot.h>

#include "qt/adapters/qt_plot.h"
#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

// Ticks on whole seconds, minutes or hours of the clock that reads 00:00:00
// at ticks.zero_ms, labelled "hh:mm:ss".
class clock_ticker : public QCPAxisTicker {
public:
    explicit clock_ticker(const ui::clock_ticks& ticks) : ticks_(ticks) { setTickOrigin(ticks.zero_ms); }

protected:
    double getTickStep(const QCPRange& range) override { return ui::clock_tick_step_ms(range.size(), tickCount()); }

    int getSubTickCount(double step) override {
        // Sub-ticks on round counts: 5 s of 15 s, 10 min of 30 min, 1 h of 3 h.
        const double unit = step >= 3600e3 ? 3600e3 : step >= 60e3 ? 60e3 : 1e3;
        const double units = step / unit;
        if (units == 15 || units == 30 || units == 3 || units == 6) return 2;
        if (units == 5) return 4;
        return 1;
    }

    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return to_qstring(ui::clock_tick_text(tick, ticks_));
    }

private:
    ui::clock_ticks ticks_;
};

}  // namespace

void qt_plot_axis::set_title(const std::string& title) {
    const QString text = to_qstring(title);
    if (axis_.label() == text) return;
    axis_.setLabel(text);
    plot_.changed();
}

void qt_plot_axis::set_clock_ticks(const std::optional<ui::clock_ticks>& ticks) {
    if (ticks == clock_ticks_) return;
    clock_ticks_ = ticks;
    if (ticks) {
        axis_.setTicker(QSharedPointer<QCPAxisTicker>(new clock_ticker(*ticks)));
    } else {
        axis_.setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    plot_.changed();
}

}  // namespace brinmar::qt
