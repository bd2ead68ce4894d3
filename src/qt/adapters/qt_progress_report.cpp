#include "qt/adapters/qt_progress_report.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QCoreApplication>
#include <QProgressDialog>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

constexpr qint64 show_after_ms = 500;
// The data set reports every line; drawing each would cost more than the
// work itself.
constexpr qint64 draw_every_ms = 50;
constexpr int steps = 1000;

}  // namespace

qt_progress_report::qt_progress_report(QWidget* parent, std::function<bool()> may_process_events)
    : parent_(parent), may_process_events_(std::move(may_process_events)) {}

qt_progress_report::~qt_progress_report() = default;

void qt_progress_report::show_progress(const std::string& text, double fraction) {
    if (!running_) {
        running_ = true;
        since_start_.start();
        since_drawn_.start();
        return;
    }
    if (since_start_.elapsed() < show_after_ms || since_drawn_.elapsed() < draw_every_ms) return;
    if (may_process_events_ && !may_process_events_()) return;
    since_drawn_.restart();

    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(parent_);
        dialog_->setObjectName("ProgressDialog");
        dialog_->setWindowTitle("Brinmar");
        dialog_->setCancelButton(nullptr);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    dialog_->setLabelText(to_qstring(text));
    if (fraction < 0) {
        dialog_->setRange(0, 0);  // busy: the whole is not known
    } else {
        dialog_->setRange(0, steps);
        dialog_->setValue(static_cast<int>(std::min(fraction, 1.0) * steps));
    }
    if (!dialog_->isVisible()) dialog_->show();
    // Paints the dialog; the user's input waits until the command returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void qt_progress_report::finish() {
    running_ = false;
    if (dialog_) dialog_->hide();
}

}  // namespace brinmar::qt
