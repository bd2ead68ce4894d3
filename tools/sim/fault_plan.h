#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

namespace brinmar {

// What can go wrong with one record (continuous-spectrum) or one frame
// (nine-channel) on the line. At most one of these strikes a record or frame.
enum class line_fault {
    none,
    cut,           // ends early; the next one follows at once
    bad_pad,       // pad byte not zero
    bad_checksum,  // checksum off by one (or two, see the generators)
};

// The faults asked for, for testing readers. An "every" of N strikes the
// N-th, 2N-th, ... record or frame (counted from 1, so the first one is
// always clean); 0 never strikes. When several fall on the same one, the
// first in the order cut, bad pad, bad checksum wins; garbage goes after it
// whatever its fault.
struct fault_plan {
    std::uint64_t bad_checksum_every = 0;
    std::uint64_t bad_pad_every = 0;
    std::uint64_t garbage_every = 0;  // random bytes after the record or frame
    std::uint64_t cut_every = 0;
    bool wrong_serial = false;    // every record carries a serial number the device file does not have
    bool wrong_channels = false;  // continuous-spectrum: every record has one channel too few

    // The fault of record or frame i (0 for the first one sent).
    line_fault fault_of(std::uint64_t i) const;
    bool garbage_after(std::uint64_t i) const;
};

}  // namespace brinmar
