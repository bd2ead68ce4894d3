#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "qt/adapters/modal_loop.h"
#include "ui/failure_report.h"

class QWidget;

namespace brinmar::qt {

// Shows a failure a handler let through in a modal box titled "Brinmar" with
// an OK button, modal to `parent` (or the whole application when null); the
// program goes on once the user presses OK.
class qt_failure_report : public ui::failure_report {
public:
    explicit qt_failure_report(QWidget* parent = nullptr) : parent_(parent) {}

    void report(const std::string& text) override;
    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    QWidget* parent_;
    modal_loop loop_;
};

}  // namespace brinmar::qt
