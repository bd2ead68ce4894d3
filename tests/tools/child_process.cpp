/*
 * Implements child_process. start builds argv from the argument strings before forking, using
 * forkpty when a terminal is wanted. The child puts the chosen descriptors on 0 to 2 and execs the
 * program, ending with 127 if either step fails. wait and wait_for reap the child with waitpid,
 * and ended stores its status once. After that, send, wait and the destructor go by the stored
 * status instead of the pid.
 */
#include "child_process.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace brinmar::testing {

int exit_status_of(int wait_status) {
    // Exit 3 gives 3; a child ended by SIGKILL (9) gives 137.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

child_process::child_process(std::vector<std::string> arguments, child_streams streams) {
    start(false, arguments, streams);
}

child_process::child_process(on_terminal_t, std::vector<std::string> arguments, child_streams streams) {
    start(true, arguments, streams);
}

void child_process::start(bool on_terminal, std::vector<std::string>& arguments, const child_streams& streams) {
    if (arguments.empty()) throw std::invalid_argument("no program to run");
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, the constructor's own copy, which must stay
    // alive until execv.
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = on_terminal ? ::forkpty(&terminal_, nullptr, nullptr, nullptr) : ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + arguments.front());
    if (pid_ == 0) {
        // Only what is safe between fork and exec.
        const int wanted[] = {streams.in, streams.out, streams.err};
        // The index of a stream is also its target descriptor: 0 is in, 1 is out and 2 is err.
        for (int stream = 0; stream < 3; ++stream)
            if (wanted[stream] >= 0 && ::dup2(wanted[stream], stream) < 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

child_process::~child_process() {
    // An empty status_ means the child has not been reaped yet, so it may still be running.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (terminal_ >= 0) ::close(terminal_);
}

void child_process::send(int signal_number) const {
    // Once the child is reaped its pid may belong to another process, so no signal is sent.
    if (!status_) ::kill(pid_, signal_number);
}

void child_process::ended(int wait_status) {
    status_ = exit_status_of(wait_status);
    ended_by_signal_ = WIFSIGNALED(wait_status);
}

int child_process::wait() {
    while (!status_) {
        int wait_status = 0;
        const pid_t done = ::waitpid(pid_, &wait_status, 0);
        if (done == pid_) {
            ended(wait_status);
        } else if (done < 0 && errno != EINTR) {
            throw std::runtime_error("cannot wait for process " + std::to_string(pid_));
        }
    }
    return *status_;
}

std::optional<int> child_process::wait_for(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!status_) {
        int wait_status = 0;
        const pid_t done = ::waitpid(pid_, &wait_status, WNOHANG);
        if (done == pid_) {
            ended(wait_status);
            break;
        }
        if (done < 0 && errno != EINTR) throw std::runtime_error("cannot wait for process " + std::to_string(pid_));
        // Each loop polls once before it checks the deadline, so a zero timeout still reaps a
        // child that has already ended; polls come every 5 ms.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

}  // namespace brinmar::testing
