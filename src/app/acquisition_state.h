#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <ctime>
#include <string>

namespace brinmar {

// Where an acquisition stands: its state machine, its clock marks, the file
// it saves into and what unattended logging has lived through. The main
// window holds the one instance; the session is what changes it, and
// everything else only reads it. Times are whole seconds of the wall clock.
struct acquisition_state {
    // Values of acq_state; the numbers are fixed.
    enum state_value : int {
        acq_waiting = 0,
        acq_on_hold = 1,
        acq_choose_file = 2,
        acq_verifying = 3,
        acq_stop_pending = 4,
        // The port went away and "Reconnect automatically" is checked: each
        // tick shows since when, and every reconnect interval it is opened
        // again, without a box. Once open, the records are checked as at
        // Start (acq_verifying, without its time-out question) and the
        // acquisition goes on into the same continuous file.
        acq_port_gone = 5,
        acq_running = 99,
    };

    int acq_state = acq_waiting;
    std::time_t acq_start_time = 0;
    std::time_t last_data_time = 0;  // what the time-outs count from
    std::string live_save_name;      // empty: no continuous save
    // The size of the reader's received bytes when progress was last seen.
    // Not reset by Start: a new acquisition compares with the previous one's.
    std::size_t last_byte_count = 0;

    // Disconnections since Start, and the seconds without data of the gaps
    // that have ended.
    int disconnections = 0;
    std::time_t gap_seconds = 0;
    std::time_t gone_since = 0;
    std::time_t next_reconnect = 0;
    bool resume_running = false;  // the reopened port goes on into the same file
    // Why continuous saving stopped; empty while it works.
    std::string save_problem;
    std::time_t next_save_retry = 0;

    // What Start forgets of the acquisition before: everything that counts
    // the lived-through faults.
    void forget_faults() {
        disconnections = 0;
        gap_seconds = 0;
        resume_running = false;
        save_problem.clear();
    }
};

}  // namespace brinmar
