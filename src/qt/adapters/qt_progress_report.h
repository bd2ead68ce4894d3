#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>

#include "ui/progress_report.h"

class QProgressDialog;
class QWidget;

namespace brinmar::qt {

// Shows long work in a progress dialog (no cancel button: the work cannot be
// interrupted halfway without leaving a file cut short). Work that ends
// within half a second shows nothing.
class qt_progress_report : public ui::progress_report {
public:
    // `may_process_events` tells whether the window may run its event loop
    // between steps (to paint the dialog); it must say no while anything
    // that a timer could re-enter is running, such as an acquisition.
    qt_progress_report(QWidget* parent, std::function<bool()> may_process_events);
    ~qt_progress_report() override;

    void show_progress(const std::string& text, double fraction) override;

    // The command has returned: takes the dialog down, ready for the next.
    void finish();

private:
    QWidget* parent_;
    std::function<bool()> may_process_events_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer since_start_;
    QElapsedTimer since_drawn_;
    bool running_ = false;
};

}  // namespace brinmar::qt
