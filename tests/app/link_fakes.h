#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A serial link whose incoming bytes and failures a test scripts.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "instrument/failure.h"
#include "instrument/serial_link.h"

namespace brinmar::fakes {

// What a meter sends, and what happened to the link.
struct link_script {
    std::deque<std::vector<std::uint8_t>> chunks;  // one read returns at most one chunk
    std::string open_failure;                      // not empty: open throws it
    bool gone = false;                             // the port hung up; a successful open clears it
    int opens = 0;
    int closes = 0;
};

class scripted_serial_link : public serial_link {
public:
    explicit scripted_serial_link(link_script& script) : script_(script) {}
    void set_baud(std::int32_t) override {}
    void open(const serial_port_name&) override {
        ++script_.opens;
        if (!script_.open_failure.empty()) throw failure(script_.open_failure);
        script_.gone = false;
        open_ = true;
    }
    void close() override {
        ++script_.closes;
        open_ = false;
    }
    // A closed port reads nothing, as the real one.
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        if (!open_ || script_.chunks.empty()) return 0;
        auto& chunk = script_.chunks.front();
        const std::size_t n = std::min(count, chunk.size());
        std::memcpy(buffer, chunk.data(), n);
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        if (chunk.empty()) script_.chunks.pop_front();
        return n;
    }
    bool gone() const override { return script_.gone; }

private:
    link_script& script_;
    bool open_ = false;
};

}  // namespace brinmar::fakes
