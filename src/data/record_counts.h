#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <vector>

#include "instrument/devfile.h"
#include "instrument/packet.h"

namespace brinmar {

// The meter's raw counts of every record, before calibration, in the
// records' channel order (that of a_wl and c_wl): for a file that keeps them
// beside a and c. Each list holds rows × channels counts, record after
// record.
//
// Continuous-spectrum meter: each record's own signal and reference counts
// of every a and c channel, as its packet gave them.
// Nine-channel meter: a frame gives ten records and one set of references;
// each record has its block's signal of the channel's line, and the frame's
// reference of that line, repeated on each of the frame's ten records.
//
// Memory: four 32-bit counts per channel and record, 16 bytes a channel:
// 1328 bytes a record for the 83 channels of a continuous-spectrum meter, as
// much as the record's a and c themselves; 144 bytes for the nine-channel
// meter. So they are kept only while a capture is decoded into a file that
// asks for them, never during an acquisition.
struct record_counts {
    std::size_t a_channels = 0, c_channels = 0;
    std::vector<std::int32_t> a_signal, a_reference, c_signal, c_reference;

    std::size_t rows() const { return a_channels == 0 ? 0 : a_signal.size() / a_channels; }
};

// Collects the counts of each packet a decoder accepts (packet_log's counts
// sink) into a record_counts laid out as above for the device file's model.
class record_counts_collector {
public:
    // Empties `into`. A nine-channel device file the decoder cannot map
    // gives no record to collect: the decoder refuses every frame.
    record_counts_collector(record_counts& into, const devfile& dev);
    void operator()(const packet_counts& counts, std::size_t records);

private:
    record_counts* into_;
    bool nine_channel_ = false;
    std::vector<std::size_t> a_line_, c_line_;  // nine-channel: the lines of the records' channels
};

}  // namespace brinmar
