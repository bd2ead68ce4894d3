#include "sim/transmitter.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <chrono>
#include <thread>

namespace brinmar {

namespace {

using clock_type = std::chrono::steady_clock;

// Sleeps until `deadline` in short steps, so that a stop request is seen at
// once and the sink notices a listener that left. False when stopped first.
bool wait_until(clock_type::time_point deadline, byte_sink& sink, const stop_check& stop_requested) {
    using namespace std::chrono_literals;
    for (;;) {
        if (stop_requested()) return false;
        const auto now = clock_type::now();
        if (now >= deadline) return true;
        sink.listening();
        std::this_thread::sleep_until(std::min(deadline, now + 20ms));
    }
}

}  // namespace

void transmit(meter_generator& meter, byte_sink& sink, truth_file* truth, const transmission_plan& plan,
              const stop_check& stop_requested) {
    if (!sink.wait_for_listener(stop_requested)) {
        sink.close();
        return;
    }
    const auto start = clock_type::now();
    auto at = [&](double seconds) {
        // Beyond a few centuries the steady clock's count would overflow.
        if (seconds > 1e9) return clock_type::time_point::max();
        return start + std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(seconds));
    };

    std::optional<double> last_send = plan.silence_after;
    if (plan.close_after && (!last_send || *plan.close_after < *last_send)) last_send = plan.close_after;

    for (std::uint64_t k = 0; !plan.chunks || k < *plan.chunks; ++k) {
        meter_chunk chunk = meter.next();
        if (last_send && chunk.due_seconds >= *last_send) break;
        if (sink.paced() && !wait_until(at(chunk.due_seconds), sink, stop_requested)) {
            sink.close();
            return;
        }
        if (!sink.listening()) continue;
        if (truth) truth->write(chunk.truth);
        sink.write(chunk.bytes, stop_requested);
        if (stop_requested()) break;
    }

    if (sink.paced()) wait_until(plan.close_after ? at(*plan.close_after) : clock_type::time_point::max(), sink,
                                 stop_requested);
    sink.close();
}

}  // namespace brinmar
