#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>

#include "data/gen_helper.h"

namespace brinmar {

// The data set's reports on standard error: notices (skipped data lines,
// file kinds) when asked for; progress ("Reading line 81234") in place, a
// few times a second, when a person is watching.
class stderr_helper : public GenHelper {
public:
    // show_progress false: another progress display (a bar) has the line.
    explicit stderr_helper(bool verbose, bool show_progress = true)
        : verbose_(verbose), terminal_(show_progress && ::isatty(STDERR_FILENO)) {}
    ~stderr_helper() override {
        if (drawn_) std::cerr << "\r\033[K" << std::flush;
    }

    void notice(const std::string& text) override {
        if (!verbose_) return;
        clear();
        std::cerr << text << (text.ends_with('\n') ? "" : "\n");
    }

    void warning(const std::string& text) override {
        clear();
        std::cerr << text << (text.ends_with('\n') ? "" : "\n");
    }

    void progress(const std::string& text) override {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        drawn_ = true;
        std::cerr << "\r\033[K" << text << std::flush;
    }

private:
    void clear() {
        if (drawn_) std::cerr << "\r\033[K";
        drawn_ = false;
    }

    bool verbose_;
    bool terminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace brinmar
