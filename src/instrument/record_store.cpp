#include "instrument/record_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>
#include <string>

#include "instrument/failure.h"

namespace brinmar {

double* record_store::grow(double time, std::size_t channels, decoder_check check) {
    storage& s = *s_;
    // One writer: the count is read once and published when the slot exists.
    const std::size_t n = s.size.load(std::memory_order_relaxed);
    if (n == 0) {
        // Checked in every build: the count comes from files and streams,
        // and a record wider than a block would be written past its end.
        if (channels > max_record_channels)
            throw failure("A record of " + std::to_string(channels) + " channels is more than the " +
                          std::to_string(max_record_channels) + " a meter measures.");
        static_assert(sizeof(double) * (1 + 2 * max_record_channels) <= block_memory_bytes);
        s.channels = channels;
        s.stride = 1 + 2 * channels;
        s.block_records = block_memory_bytes / (sizeof(double) * s.stride);
    }
    if (n == s.blocks.size() * s.block_records) s.blocks.push_back(make_memory_block<double>());
    // The last block's place without slot()'s division: a nine-channel meter
    // appends millions of records a second.
    double* r = s.blocks.back().get() + (n - (s.blocks.size() - 1) * s.block_records) * s.stride;
    if (n == s.checks.size() * storage::checks_per_block) s.checks.push_back(make_memory_block<decoder_check>());
    s.check_slot(n) = check;
    r[0] = time;
    s.size.store(n + 1, std::memory_order_release);
    return r + 1;
}

double* record_store::append(double time, std::size_t channels, decoder_check check) {
    assert(empty() || channels == s_->channels);
    return grow(time, channels, check);
}

void record_store::push_back(const hyp_data& record) {
    const bool fits = record.a.size() == record.c.size() && (empty() || record.a.size() == s_->channels);
    double* values = grow(record.time, record.a.size());
    if (!fits) {
        s_->odd.emplace(s_->size - 1, record);
        return;
    }
    std::copy(record.a.begin(), record.a.end(), values);
    std::copy(record.c.begin(), record.c.end(), values + record.a.size());
}

void record_store::push_back(const record_view& record) {
    const bool fits = record.a.size() == record.c.size() && (empty() || record.a.size() == s_->channels);
    if (!fits) {
        push_back(static_cast<hyp_data>(record));
        return;
    }
    double* values = grow(record.time, record.a.size());
    std::copy(record.a.begin(), record.a.end(), values);
    std::copy(record.c.begin(), record.c.end(), values + record.a.size());
}

void record_store::replace(std::size_t i, const hyp_data& record) {
    assert(i < size());
    storage& s = *s_;
    s.odd.erase(i);
    if (record.a.size() != s.channels || record.c.size() != s.channels) {
        s.odd.emplace(i, record);
        return;
    }
    double* r = s.slot(i);
    r[0] = record.time;
    std::copy(record.a.begin(), record.a.end(), r + 1);
    std::copy(record.c.begin(), record.c.end(), r + 1 + s.channels);
}

void record_store::keep_blocks_in_place(std::size_t records) {
    storage& s = *s_;
    // The largest record a meter sends (255 channels) sets the most blocks
    // the records may need.
    const std::size_t per_block = block_memory_bytes / (sizeof(double) * (1 + 2 * max_record_channels));
    s.blocks.reserve(records / per_block + 2);
    s.checks.reserve(records / storage::checks_per_block + 2);
}

void record_store::pop_back() {
    assert(!empty());
    storage& s = *s_;
    const std::size_t n = s.size.load(std::memory_order_relaxed);
    s.odd.erase(n - 1);
    s.size.store(n - 1, std::memory_order_release);
}

void record_store::clear() {
    storage& s = *s_;
    // The first block stays for the records that follow: a store emptied
    // over and over (streaming a capture) then costs no new memory.
    if (s.blocks.size() > 1) s.blocks.resize(1);
    if (s.checks.size() > 1) s.checks.resize(1);
    s.size = 0;
    s.channels = 0;
    s.odd.clear();
}

}  // namespace brinmar
