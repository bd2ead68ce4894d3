#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar::ui {

// Where a failure goes that a command handler lets through (for example
// "Unable to write to registry!" on a tab switch). Reporting ends that
// handler, not the program: the message loop goes on.
class failure_report {
public:
    virtual ~failure_report() = default;

    // Shows `text` (the failure's what(), unchanged) to the user.
    virtual void report(const std::string& text) = 0;
};

}  // namespace brinmar::ui
