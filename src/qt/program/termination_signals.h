#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace brinmar::qt {

// SIGINT (Ctrl-C in the terminal that started the program), SIGTERM (kill, a
// system shutdown) and SIGHUP (a logout, the terminal closed), turned into a
// call on the thread that makes this object. A handler may do almost
// nothing safely: it only writes the signal's number into a pipe, whose
// notifier calls `on_signal` from whatever event loop runs there, a box's
// nested loop among them. Signals other than the first are not passed on.
//
// The first signal's own kind once more before the process has ended ends it
// at once, with status 128 + the signal's number, after removing the
// temporary files of saves in progress (see output_file.h): what a person
// means who presses Ctrl-C twice. Complete files stay as they are.
//
// One at a time in a process: the handlers it finds are restored when it
// goes. Throws std::runtime_error when the pipe cannot be made.
class termination_signals {
public:
    explicit termination_signals(std::function<void(int signal_number)> on_signal);
    ~termination_signals();
    termination_signals(const termination_signals&) = delete;
    termination_signals& operator=(const termination_signals&) = delete;

    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

private:
    void take_signal();

    std::function<void(int)> on_signal_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction before_[std::size(handled)] = {};
};

}  // namespace brinmar::qt
