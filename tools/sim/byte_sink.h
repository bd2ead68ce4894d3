#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <functional>
#include <span>

namespace brinmar {

// Asked often while waiting or writing: true once the simulator should stop.
using stop_check = std::function<bool()>;

// Where the simulated meter's bytes go: a line (pseudo-terminal, serial
// port), paced at the meter's rate, or a capture file, written at once.
class byte_sink {
public:
    virtual ~byte_sink() = default;

    // True for a line, where the meter sends at its own pace; false for a
    // file, written as fast as it can be.
    virtual bool paced() const = 0;
    // Returns once someone is there to hear the bytes, true; false when
    // stop_requested turned true first.
    virtual bool wait_for_listener(const stop_check& /*stop_requested*/) { return true; }
    // Whether bytes written now reach anyone. Called often, also while idle,
    // so a line can tidy up after a listener that left.
    virtual bool listening() { return true; }
    // Writes all the bytes, waiting while the line is full. Gives up early,
    // silently, when stop_requested turns true or the listener leaves.
    // Throws brinmar::failure when the line or file fails.
    virtual void write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) = 0;
    // Ends the output: a file is flushed and closed, a line hangs up.
    virtual void close() = 0;
};

}  // namespace brinmar
