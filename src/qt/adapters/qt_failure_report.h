#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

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

private:
    QWidget* parent_;
};

}  // namespace brinmar::qt
