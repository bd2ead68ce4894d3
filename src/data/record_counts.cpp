/*
 * Lays a decoder's per-packet counts out as a record_counts, one row per record, in the channel
 * order of a_wl and c_wl. The constructor empties the target and sets its channel counts for the
 * device file's model. Each later call to operator() appends the rows of one accepted packet. The
 * target is held by pointer, so it has to outlive the collector.
 */
#include "data/record_counts.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>

#include "instrument/flt_reader.h"

namespace brinmar {

record_counts_collector::record_counts_collector(record_counts& into, const devfile& dev) : into_(&into) {
    into = {};
    nine_channel_ = dev.model == 1;
    if (nine_channel_) {
        flt_channel_lines lines;
        // When the lines cannot be mapped, a_channels and c_channels stay 0 from `into = {}`, so
        // rows() reports 0.
        if (!map_flt_channel_lines(dev, lines)) return;
        a_line_.assign(lines.a_line.begin(), lines.a_line.end());
        c_line_.assign(lines.c_line.begin(), lines.c_line.end());
        into.a_channels = a_line_.size();
        into.c_channels = c_line_.size();
    } else {
        into.a_channels = dev.a_wl.size();
        into.c_channels = dev.c_wl.size();
    }
}

void record_counts_collector::operator()(const packet_counts& counts, std::size_t records) {
    record_counts& to = *into_;
    if (!nine_channel_) {
        // The decoder refuses a packet whose channel count is not the device file's.
        assert(records == 1 && counts.a_sig.size() == to.a_channels && counts.c_sig.size() == to.c_channels);
        to.a_signal.insert(to.a_signal.end(), counts.a_sig.begin(), counts.a_sig.end());
        to.a_reference.insert(to.a_reference.end(), counts.a_ref.begin(), counts.a_ref.end());
        to.c_signal.insert(to.c_signal.end(), counts.c_sig.begin(), counts.c_sig.end());
        to.c_reference.insert(to.c_reference.end(), counts.c_ref.begin(), counts.c_ref.end());
        return;
    }
    const std::size_t lines = counts.flt_references.size();
    assert(lines > 0 && counts.flt_signals.size() == records * lines);
    for (std::size_t block = 0; block < records; ++block) {
        const std::uint32_t* signals = counts.flt_signals.data() + block * lines;
        // Only the mapped lines are kept, in the records' channel order, not in the frame's line
        // order.
        for (const std::size_t line : a_line_) {
            to.a_signal.push_back(static_cast<std::int32_t>(signals[line]));
            to.a_reference.push_back(static_cast<std::int32_t>(counts.flt_references[line]));
        }
        for (const std::size_t line : c_line_) {
            to.c_signal.push_back(static_cast<std::int32_t>(signals[line]));
            to.c_reference.push_back(static_cast<std::int32_t>(counts.flt_references[line]));
        }
    }
}

}  // namespace brinmar
