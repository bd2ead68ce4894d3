#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <iostream>
#include <string>

namespace brinmar {

// The line of standard error on which progress is drawn in place, only when
// standard error is a terminal (a person watching; a log file gets no
// progress). One per run: the progress bar and the data set's reports draw
// on it, and whatever else is printed, on either stream, ends it first
// (end()), so that a summary or a failure in the middle of a batch starts a
// line of its own instead of running on after "…42%".
class progress_line {
public:
    progress_line() : terminal_(::isatty(STDERR_FILENO) == 1) {}
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;
    ~progress_line() { end(); }

    bool terminal() const { return terminal_; }

    // Replaces what the line shows by `text`; nothing off a terminal.
    void draw(const std::string& text) {
        if (!terminal_) return;
        std::cerr << "\r\033[K" << text << std::flush;
        drawn_ = true;
    }

    // Takes the progress off its line: the cursor stands at the start of an
    // empty line. Nothing when no progress is shown.
    void end() {
        if (!drawn_) return;
        std::cerr << "\r\033[K" << std::flush;
        drawn_ = false;
    }

private:
    bool terminal_;
    bool drawn_ = false;
};

}  // namespace brinmar
