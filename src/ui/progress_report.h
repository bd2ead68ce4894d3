#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar::ui {

// Where long work (reading or writing a large file, importing a raw capture)
// shows how far it has got, so that the window does not look frozen. The
// toolkit shows it while the command runs and takes it down when the command
// returns.
class progress_report {
public:
    virtual ~progress_report() = default;

    // `text` says what is being done; `fraction` is the part done, 0 to 1,
    // or negative when the whole is not known.
    virtual void show_progress(const std::string& text, double fraction) = 0;
};

}  // namespace brinmar::ui
