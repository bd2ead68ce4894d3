#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <iostream>
#include <string>

#include "data/gen_helper.h"
#include "progress_line.h"

namespace brinmar {

// The data set's reports on standard error: notices (skipped data lines,
// file kinds) when asked for, and warnings, each on a line of its own;
// progress ("Reading line 81234") on the progress line, a few times a
// second.
class stderr_helper : public GenHelper {
public:
    // show_progress false: another progress display (a bar) has the line.
    stderr_helper(progress_line& line, bool verbose, bool show_progress = true)
        : line_(line), verbose_(verbose), show_progress_(show_progress) {}

    void notice(const std::string& text) override {
        if (verbose_) print(text);
    }

    void warning(const std::string& text) override { print(text); }

    void progress(const std::string& text) override {
        if (!show_progress_ || !line_.terminal()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        line_.draw(text);
    }

private:
    void print(const std::string& text) {
        line_.end();
        std::cerr << text << (text.ends_with('\n') ? "" : "\n");
    }

    progress_line& line_;
    bool verbose_;
    bool show_progress_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace brinmar
