#include "instrument/parent_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

void parent_reader::write_rx_bytes(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) throw failure("Unable to open file for saving.");
    errno = 0;
    rx_bytes.write_to(out, rx_carried);
    out.close();
    if (out.fail()) {
        const int error = errno;
        // Worded as every other save's failure, with the system's reason.
        throw failure(error != 0 ? "Unable to write " + path + ": " + std::strerror(error)
                                 : "Unable to write the raw capture to " + path + ".");
    }
}

void parent_reader::lost_text(std::string& text) const {
    text.clear();
    append_integer(text, lost_count);
    text += " of ";
    append_integer(text, static_cast<int>(records.size()) + lost_count);
    text += " records lost";
}

void parent_reader::clear_session() {
    rx_bytes.clear();
    rx_carried = 0;
    window.clear();
    window_base = 0;
    packets.clear();
    records.clear();
    lost_count = 0;
    losses = {};
    lost_since_record = 0;
    synced = false;
}

void parent_reader::release_before(std::size_t keep_from) {
    rx_bytes.drop_front(keep_from);
    rx_carried = rx_bytes.size();
    keep_window_from(keep_from);
    window_base = 0;
    packets.clear();
    records.clear();
    lost_count = 0;
}

void parent_reader::keep_window_from(std::size_t position) {
    if (position <= window_base) return;
    const std::size_t drop = std::min(position - window_base, window.size());
    window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(drop));
    window_base += drop;
}

void parent_reader::open_link(const serial_port_name& port) {
    serial_port.reset();
    if (!make_link_) throw failure(port.open_failure_text());
    serial_port = make_link_();
    serial_port->set_baud(dev.baud_rate);
    serial_port->open(port);
}

void parent_reader::reopen_link(const serial_port_name& port) {
    // Bytes after the gap are not the rest of the record before it: that
    // record ends here, whole or lost, and what comes is searched afresh.
    // Completed by the other side's bytes, its header would also answer the
    // checks for a meter that may not be the one plugged in now.
    try {
        finish_input();
    } catch (const failure&) {
        // Bad bytes are the reader's to count.
    }
    if (serial_port) {
        try {
            serial_port->close();
        } catch (const failure&) {
            // A port that went away may refuse to close; the new one is what counts.
        }
    }
    // The returning meter answers the checks of Start again, its channel
    // count too.
    device_serial = -1;
    device_num_wl = -1;
    open_link(port);
}

void parent_reader::poll_link(std::size_t max_bytes) {
    if (!serial_port) return;
    // One chunk per tick; anything beyond waits in the system's buffer.
    std::vector<std::uint8_t> chunk(max_bytes);
    const std::size_t got = serial_port->read(chunk.data(), chunk.size());
    feed(chunk.data(), got);
}

}  // namespace brinmar
