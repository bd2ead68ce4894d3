#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>

#include "sim/byte_sink.h"
#include "sim/meter_generator.h"
#include "sim/truth_file.h"

namespace brinmar {

// How long the meter sends. Times are meter seconds after the first record.
struct transmission_plan {
    std::optional<std::uint64_t> chunks;  // records or frames to send; none: until stopped
    std::optional<double> silence_after;  // nothing due then or later is sent; the line stays open
    std::optional<double> close_after;    // the line hangs up then (nothing due later is sent)
};

// Runs the simulated meter: takes the generator's chunks and writes them to
// the sink, with their truth first (so the truth of every byte a reader has
// is already in the truth file).
//
// On a line, chunk after chunk goes out when it is due by a steady clock
// counted from the moment a listener appeared, whatever delays the writes
// had; a chunk due while nobody listens is not sent and has no truth. Once
// the chunks are sent, or silence began, the line stays open and idle until
// stop_requested() or close_after. A file gets every chunk at once and is
// closed. Throws brinmar::failure from the sink and the truth file.
void transmit(meter_generator& meter, byte_sink& sink, truth_file* truth, const transmission_plan& plan,
              const stop_check& stop_requested);

}  // namespace brinmar
