#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A real pseudo-terminal for tests of the serial link: the test holds the
// master side (the meter's end of the cable) and the code under test opens
// the slave.

#include <QCoreApplication>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "instrument/serial_port_name.h"

namespace brinmar::testing {

using namespace std::chrono_literals;

class pseudo_terminal {
public:
    pseudo_terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || !::ptsname(master_))
            throw std::runtime_error("cannot create a pseudo-terminal");
        slave_path_ = ::ptsname(master_);
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
    }
    ~pseudo_terminal() { hang_up(); }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    serial_port_name port() const { return serial_port_name::from_path(slave_path_); }

    void send(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
            done += static_cast<std::size_t>(n);
        }
    }

    // On Linux the master reads and writes the slave's line settings.
    termios line_settings() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }
    void set_line_settings(const termios& t) const { ::tcsetattr(master_, TCSANOW, &t); }

    // What pulling the USB adapter does to the port.
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_path_;
};

// The kernel passes bytes from master to slave asynchronously: wait for a
// condition with short naps, giving up after two seconds.
inline bool within_two_seconds(const std::function<bool()>& done, bool run_event_loop = false) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    for (;;) {
        if (run_event_loop) QCoreApplication::processEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace brinmar::testing
