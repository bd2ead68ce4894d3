#include "sim/pty_sink.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "instrument/failure.h"
#include "sim/line_output.h"

namespace brinmar {

namespace {

int open_slave(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

}  // namespace

pty_sink::pty_sink() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    char name[128];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        if (master_ >= 0) ::close(master_);
        throw failure("Cannot create a pseudo-terminal on this system.");
    }
    slave_path_ = name;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // On Linux the master shares the slave's line settings: raw here means
    // no echo, no line editing, no translated bytes on the reader's side.
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);

    // Linux reports a hang-up on the master while no slave is open, but only
    // once some slave has been opened and closed; before that it looks the
    // same with or without a reader. One open and close arms the signal.
    const int slave = open_slave(slave_path_);
    if (slave < 0) {
        ::close(master_);
        throw failure("Cannot open the new pseudo-terminal " + slave_path_ + ".");
    }
    ::close(slave);
}

pty_sink::~pty_sink() { close(); }

bool pty_sink::slave_open() const {
    pollfd probe{master_, 0, 0};
    return ::poll(&probe, 1, 0) >= 0 && (probe.revents & POLLHUP) == 0;
}

void pty_sink::discard_unread() const {
    const int slave = open_slave(slave_path_);
    if (slave < 0) return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

bool pty_sink::wait_for_listener(const stop_check& stop_requested) {
    using namespace std::chrono_literals;
    while (!stop_requested()) {
        if (listening()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool pty_sink::listening() {
    if (master_ < 0) return false;
    const bool open = slave_open();
    if (heard_ && !open) discard_unread();
    heard_ = open;
    return open;
}

void pty_sink::write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) {
    if (master_ < 0) return;
    write_to_line(master_, bytes, [&] { return stop_requested() || !slave_open(); },
                  "Writing to the pseudo-terminal failed.");
}

void pty_sink::close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

}  // namespace brinmar
