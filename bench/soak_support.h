#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// What the soaks of the whole program share: a clock that moves only when
// the soak says so, and the measures they take of themselves.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ui/clock.h"

namespace brinmar::soak {

// Seconds that advance only when the soak says so, from a fixed moment;
// local time is UTC, whatever the machine's zone.
class soak_clock : public ui::clock {
public:
    std::time_t now() const override { return start_ + static_cast<std::time_t>(elapsed_ms_ / 1000); }
    std::tm local_time(std::time_t t) const override {
        std::tm out{};
        gmtime_r(&t, &out);
        return out;
    }
    void advance_ms(std::int64_t ms) { elapsed_ms_ += ms; }
    std::int64_t elapsed_ms() const { return elapsed_ms_; }
    std::time_t start() const { return start_; }

private:
    std::time_t start_ = 1700000000;
    std::int64_t elapsed_ms_ = 0;
};

// Without a display the program draws offscreen.
inline void draw_offscreen_without_display() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Resident memory in bytes, from /proc.
inline double resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}

// Processor milliseconds this thread has used.
inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace brinmar::soak
