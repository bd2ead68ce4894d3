#include "instrument/record_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>

namespace brinmar {

double* record_store::grow(double time, std::size_t channels, decoder_check check) {
    storage& s = *s_;
    if (s.size == 0) {
        s.channels = channels;
        s.stride = 1 + 2 * channels;
        // A meter's record has at most 255 channels: a block holds hundreds.
        assert(sizeof(double) * s.stride <= block_memory_bytes);
        s.block_records = block_memory_bytes / (sizeof(double) * s.stride);
    }
    if (s.size == s.blocks.size() * s.block_records) s.blocks.push_back(make_memory_block<double>());
    // The last block's place without slot()'s division: a nine-channel meter
    // appends millions of records a second.
    double* r = s.blocks.back().get() + (s.size - (s.blocks.size() - 1) * s.block_records) * s.stride;
    if (s.size == s.checks.size() * storage::checks_per_block) s.checks.push_back(make_memory_block<decoder_check>());
    s.check_slot(s.size) = check;
    ++s.size;
    r[0] = time;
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

void record_store::pop_back() {
    assert(!empty());
    storage& s = *s_;
    s.odd.erase(s.size - 1);
    --s.size;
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
