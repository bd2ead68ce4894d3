#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A program run as a child process, as a shell runs it: its arguments, its
// standard streams where the test puts them (a file, a pipe, a
// pseudo-terminal), signals, and the exit status the shell shows. Everything
// the child needs is made before the fork, so a parent with threads of its
// own (a Qt test) forks safely.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brinmar::testing {

// Where the child's standard streams go: descriptors of the parent's, put in
// place before the program runs (the parent keeps and closes its own); -1
// leaves the stream as the parent's, or on the terminal for one run on a
// pseudo-terminal.
struct child_streams {
    int in = -1;
    int out = -1;
    int err = -1;
};

// The status a shell shows for `wait_status`: the program's exit status, or
// 128 + the number of the signal that ended it.
int exit_status_of(int wait_status);

class child_process {
public:
    struct on_terminal_t {};
    // Runs the program at the path `arguments[0]` with `arguments`. Throws
    // std::runtime_error when no process can be made; a program that cannot
    // be run ends with status 127.
    explicit child_process(std::vector<std::string> arguments, child_streams streams = {});
    // The same on a new pseudo-terminal, which is its controlling terminal:
    // what the program writes to it is read from terminal().
    child_process(on_terminal_t, std::vector<std::string> arguments, child_streams streams = {});
    // A child still running is killed (SIGKILL) and reaped.
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return pid_; }
    // The terminal's side of the test; -1 unless run on a pseudo-terminal.
    int terminal() const { return terminal_; }

    void send(int signal_number) const;
    // Waits for the end and returns exit_status_of it; the status again once
    // it has ended.
    int wait();
    // The same, or none while it still runs after `within`.
    std::optional<int> wait_for(std::chrono::milliseconds within);
    // Whether a signal ended it, rather than its own exit; false while it runs.
    bool ended_by_signal() const { return ended_by_signal_; }

private:
    void start(bool on_terminal, std::vector<std::string>& arguments, const child_streams& streams);
    void ended(int wait_status);

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::optional<int> status_;
    bool ended_by_signal_ = false;
};

inline constexpr child_process::on_terminal_t on_terminal{};

}  // namespace brinmar::testing
