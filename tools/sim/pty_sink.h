#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "sim/byte_sink.h"

namespace brinmar {

// A pseudo-terminal pair made for the simulator: it holds the master side,
// the meter's end of the cable; a reader opens the slave path like a serial
// port. Both sides are raw, so every byte passes unchanged.
//
// Sending starts once a reader has opened the slave (a meter talking to
// nobody would only fill the pseudo-terminal's buffer with stale records).
// When the reader closes the slave, records are no longer written, and what
// it left unread is discarded as a closing serial port discards it; a reader
// that opens the slave again hears the records from then on. Closing the
// master hangs up the line; bytes the reader has not yet read are lost then,
// which is why the simulator keeps it open until told to stop.
class pty_sink : public byte_sink {
public:
    // Throws brinmar::failure when the system gives no pseudo-terminal.
    pty_sink();
    ~pty_sink() override;
    pty_sink(const pty_sink&) = delete;
    pty_sink& operator=(const pty_sink&) = delete;

    // What a reader opens, e.g. /dev/pts/5.
    const std::string& slave_path() const { return slave_path_; }

    bool paced() const override { return true; }
    bool wait_for_listener(const stop_check& stop_requested) override;
    bool listening() override;
    void write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) override;
    void close() override;

private:
    bool slave_open() const;
    void discard_unread() const;

    int master_ = -1;
    std::string slave_path_;
    bool heard_ = false;  // the slave was open at the last look
};

}  // namespace brinmar
