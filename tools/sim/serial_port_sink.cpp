/*
 * Opens an existing serial device, claims it and sets its line to raw 8N1 at a listed speed; write
 * and close then work on that one descriptor.
 */
#include "sim/serial_port_sink.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "instrument/failure.h"
#include "sim/line_output.h"

namespace brinmar {

namespace {

// Only these eleven rates map to termios constants; any other baud rate throws.
speed_t line_speed(std::int32_t baud_rate) {
    switch (baud_rate) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        default:
            throw failure("The device file's baud rate " + std::to_string(baud_rate) +
                          " is not a speed a serial port can be set to.");
    }
}

}  // namespace

serial_port_sink::serial_port_sink(const std::string& path, std::int32_t baud_rate) : path_(path) {
    // The speed is checked before the open, so a bad device file fails without leaving the port
    // open.
    const speed_t speed = line_speed(baud_rate);
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw failure("Cannot open the serial port " + path + ".");
    if (!::isatty(fd_)) {
        close();
        throw failure(path + " is not a serial port.");
    }
    // A non-blocking exclusive flock fails at once while another process holds one; being
    // advisory, it keeps out only programs that also use flock.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        close();
        throw failure("The serial port " + path + " is in use by another program.");
    }
    termios line{};
    ::tcgetattr(fd_, &line);
    ::cfmakeraw(&line);
    line.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines so no carrier is needed, CREAD enables receiving, and
    // clearing CRTSCTS above turns off hardware flow control.
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    // Software flow control off, so XON or XOFF characters arriving from the reader never pause
    // the port's output.
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    if (::tcsetattr(fd_, TCSANOW, &line) != 0) {
        close();
        throw failure("The serial port " + path + " refuses " + std::to_string(baud_rate) + " baud, 8N1.");
    }
}

serial_port_sink::~serial_port_sink() { close(); }

void serial_port_sink::write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) {
    if (fd_ < 0) return;
    write_to_line(fd_, bytes, stop_requested, "Writing to the serial port failed.");
}

// Resetting fd_ to -1 makes a second close, such as the destructor's, and any later write do
// nothing.
void serial_port_sink::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace brinmar
