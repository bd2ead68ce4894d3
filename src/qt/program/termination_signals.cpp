#include "qt/program/termination_signals.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "data/output_file.h"

namespace brinmar::qt {

namespace {

// What the handler reads and writes: plain values, set before it is
// installed, since a handler may not lock or allocate.
volatile std::sig_atomic_t first_signal = 0;
int pipe_write_end = -1;

extern "C" void on_termination_signal(int signal_number) {
    if (first_signal == signal_number) {
        remove_partial_outputs();
        ::_exit(128 + signal_number);
    }
    if (first_signal != 0) return;  // the orderly end is under way already
    first_signal = signal_number;
    const int saved_errno = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    // The pipe is empty: this is the only byte it ever gets.
    [[maybe_unused]] const ssize_t written = ::write(pipe_write_end, &number, 1);
    errno = saved_errno;
}

}  // namespace

termination_signals::termination_signals(std::function<void(int signal_number)> on_signal)
    : on_signal_(std::move(on_signal)) {
    assert(pipe_write_end < 0 && "one at a time");
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
    first_signal = 0;
    pipe_write_end = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take_signal(); });

    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    // One handler at a time, so that the first signal is noted whole before
    // a second is looked at. SA_RESTART: the data path's reads and writes go
    // on undisturbed.
    sigemptyset(&action.sa_mask);
    for (const int signal_number : handled) sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) ::sigaction(handled[i], &action, &before_[i]);
}

termination_signals::~termination_signals() {
    for (std::size_t i = 0; i < std::size(handled); ++i) ::sigaction(handled[i], &before_[i], nullptr);
    notifier_.reset();
    pipe_write_end = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void termination_signals::take_signal() {
    unsigned char number = 0;
    if (::read(pipe_[0], &number, 1) != 1) return;
    notifier_->setEnabled(false);
    on_signal_(number);
}

}  // namespace brinmar::qt
