#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "instrument/failure.h"
#include "instrument/serial_link.h"

namespace brinmar::testing {

// A link whose incoming bytes and failures the test scripts.
struct scripted_link : serial_link {
    struct script {
        std::vector<std::uint8_t> incoming;
        std::int32_t baud = 0;
        serial_port_name opened;
        bool fail_open = false, fail_close = false, closed = false;
    };
    std::shared_ptr<script> s;
    explicit scripted_link(std::shared_ptr<script> sc) : s(std::move(sc)) {}
    void set_baud(std::int32_t b) override { s->baud = b; }
    void open(const serial_port_name& port) override {
        if (s->fail_open) throw failure(port.open_failure_text());
        s->opened = port;
    }
    void close() override {
        if (s->fail_close) throw failure("Could not close comm port");
        s->closed = true;
    }
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, s->incoming.size());
        std::copy_n(s->incoming.begin(), n, buffer);
        s->incoming.erase(s->incoming.begin(), s->incoming.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    bool gone() const override { return false; }
};

}  // namespace brinmar::testing
