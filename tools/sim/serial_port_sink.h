#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include "sim/byte_sink.h"

namespace brinmar {

// An existing serial device (a USB adapter, a null-modem cable to the
// computer running Brinmar, one end of a pseudo-terminal pair made by
// someone else), set raw, 8 data bits, no parity, 1 stop bit, no flow
// control, at the device file's speed. A meter sends whether or not anyone
// listens, so bytes go out from the start. Held exclusively while open.
class serial_port_sink : public byte_sink {
public:
    // Throws brinmar::failure when the device is missing, is not a serial
    // device, is held by another program or refuses the speed.
    serial_port_sink(const std::string& path, std::int32_t baud_rate);
    ~serial_port_sink() override;
    serial_port_sink(const serial_port_sink&) = delete;
    serial_port_sink& operator=(const serial_port_sink&) = delete;

    bool paced() const override { return true; }
    void write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) override;
    void close() override;

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace brinmar
