#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/serial_link.h"
#include "instrument/serial_refusal.h"

class QSerialPort;

namespace brinmar {

// A port the system reports, for the user to choose from.
struct serial_port_info {
    std::string device;       // what open() takes as a path, e.g. /dev/ttyUSB0
    std::string description;  // e.g. "FT232R USB UART"; may be empty
};

// Where Serial meets the operating system when it opens a device, and what
// it asks of the system when an open fails. Every operation is the real
// system's; tests replace them to make an open fail as it fails for a user
// (CI runs as root, which no file permission stops).
class serial_devices {
public:
    virtual ~serial_devices() = default;
    // ::open(device, flags): a descriptor, or -1 with errno set.
    virtual int open_device(const std::string& device, int flags);
    virtual device_permissions permissions(const std::string& device);
    virtual std::vector<port_holder> holders(const std::string& device);
    virtual std::vector<serial_port_info> ports();
};

// The real serial port, on Qt's QSerialPort: exclusive open, 8N1 at the
// device file's speed, no flow control, reads that return at once with what
// has arrived.
//
// What it needs of the caller: use it from one thread, the one that opened
// it. No event loop has to run: read() polls the port itself. A
// QCoreApplication (or QApplication) should exist, because Qt attaches a
// socket notifier to the open port and warns once per open when the thread
// has no event dispatcher; the port works the same without one. When an
// event loop does run, Qt may move arriving bytes into its own buffer between
// reads; read() hands those out first. Bytes that arrived beyond what a read
// asked for wait, in order, for the next reads.
class Serial : public serial_link {
public:
    explicit Serial(std::unique_ptr<serial_devices> devices = std::make_unique<serial_devices>());
    ~Serial() override;  // closes an open port; never throws
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    // Stored for the next open(); bits per second.
    void set_baud(std::int32_t baud_rate) override;
    // Opens port.device() for reading and writing at baud_rate, 8 data bits,
    // no parity, 1 stop bit, no flow control, and sets open_port to port.
    // An open link is closed first. Throws brinmar::failure, leaving the link
    // closed (open_port empty), when the device is missing, is not a serial
    // device, may not be opened, refuses the speed, or is already open: in
    // this process or another, under this name or another name of the same
    // device. Its text is port.open_failure_text() followed by the reason on
    // a line of its own (open_failure_text of serial_refusal.h).
    void open(const serial_port_name& port) override;
    // Closes an open port and empties open_port; nothing happens when closed.
    // Throws brinmar::failure("Could not close comm port") if an open port
    // stays open.
    void close() override;
    // At most `count` bytes that have already arrived; 0 when none have, when
    // the link is closed or gone, or on any error. Never waits, never throws.
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;
    // True once the open port has hung up (adapter pulled, the other end of a
    // pseudo-terminal closed); it then stays true until the next open(). The
    // device is released at once; open_port keeps its name until close().
    bool gone() const override;

    std::int32_t baud_rate = 0;
    serial_port_name open_port;  // number 0 and empty path while closed

private:
    bool hung_up() const;
    void release();

    // Arrived bytes not yet handed out, from pending_start_ on. Qt keeps each
    // arrival in a block of 32 KB however few bytes it holds, so a backlog
    // left in Qt's buffer would cost dozens of times its size.
    std::vector<std::uint8_t> pending_;
    std::size_t pending_start_ = 0;

    [[noreturn]] void refuse(const serial_port_name& port, open_refusal refusal);

    std::unique_ptr<serial_devices> devices_;
    std::unique_ptr<QSerialPort> port_;
    int claim_ = -1;  // Unix: a descriptor of the device holding its lock
    bool gone_ = false;
};

std::vector<serial_port_info> available_serial_ports();

}  // namespace brinmar
