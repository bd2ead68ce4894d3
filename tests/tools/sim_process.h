#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The built brinmar-sim as a child process: started with arguments, its
// standard output and error read through pipes, stopped with SIGTERM and
// reaped. Every wait is bounded.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brinmar::testing {

using namespace std::chrono_literals;

class sim_process {
public:
    explicit sim_process(const std::vector<std::string>& arguments) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> words{BRINMAR_SIM_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, BRINMAR_SIM_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0) throw std::runtime_error("cannot start " BRINMAR_SIM_PATH);
    }
    ~sim_process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    sim_process(const sim_process&) = delete;
    sim_process& operator=(const sim_process&) = delete;

    // The first line of standard output, without its end; none if it does
    // not come in time.
    std::optional<std::string> first_line(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto end = out_text_.find('\n');
            if (end != std::string::npos) return out_text_.substr(0, end);
            if (std::chrono::steady_clock::now() > deadline || !read_some(out_, out_text_, 10)) return std::nullopt;
        }
    }

    // Waits for the process to end by itself; its exit status (or 128 + the
    // signal), or none if it is still running at the deadline.
    std::optional<int> wait(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            drain();
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                drain();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
    }

    // SIGTERM, then wait().
    std::optional<int> terminate(std::chrono::milliseconds within) {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        return wait(within);
    }

    bool running() {
        return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
    }

    const std::string& output() const { return out_text_; }
    const std::string& errors() const { return err_text_; }

private:
    // False at the end of the stream.
    static bool read_some(int fd, std::string& into, int wait_ms) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, wait_ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    void drain() {
        while (has_input(out_) && read_some(out_, out_text_, 0)) {
        }
        while (has_input(err_) && read_some(err_, err_text_, 0)) {
        }
    }
    static bool has_input(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
};

// Runs brinmar-sim to its end (at most ten seconds).
struct sim_result {
    std::optional<int> exit_status;  // none: it did not end in time
    std::string output, errors;
};
inline sim_result run_sim(const std::vector<std::string>& arguments) {
    sim_process sim(arguments);
    const auto status = sim.wait(10s);
    return {status, sim.output(), sim.errors()};
}

}  // namespace brinmar::testing
