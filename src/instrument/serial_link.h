#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "instrument/serial_port_name.h"

namespace brinmar {

// What a reader needs of a serial port: open exclusively at a speed (8N1, no
// flow control), read without waiting, close. The Qt port implements it for
// real hardware; tests plug in fakes.
class serial_link {
public:
    virtual ~serial_link() = default;
    virtual void set_baud(std::int32_t baud_rate) = 0;
    // Throws brinmar::failure with port.open_failure_text() when the port
    // cannot be opened (missing, or already open elsewhere).
    virtual void open(const serial_port_name& port) = 0;
    // Throws brinmar::failure("Could not close comm port") when an open port
    // fails to close.
    virtual void close() = 0;
    // Reads at most `count` bytes that have already arrived; returns how many.
    // Never waits and never throws: a failed read returns 0.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t count) = 0;
    // True once an open port has hung up (adapter pulled, other end closed).
    virtual bool gone() const = 0;
};

}  // namespace brinmar
