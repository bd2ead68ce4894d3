#include "instrument/record_store.h"

#include <cassert>

namespace brinmar {

double* record_store::append(double time, std::size_t channels, decoder_check check) {
    if (size_ == 0) {
        channels_ = channels;
        stride_ = 1 + 2 * channels;
        // A meter's record has at most 255 channels: a block holds hundreds.
        assert(sizeof(double) * stride_ <= block_memory_bytes);
        block_records_ = block_memory_bytes / (sizeof(double) * stride_);
    }
    assert(channels == channels_);
    if (size_ == blocks_.size() * block_records_)
        blocks_.push_back(make_memory_block<double>());
    double* r = blocks_[size_ / block_records_].get() + (size_ % block_records_) * stride_;
    ++size_;
    checks_.push_back(check);
    r[0] = time;
    return r + 1;
}

void record_store::push_back(const hyp_data& record) {
    assert(record.a.size() == record.c.size());
    double* values = append(record.time, record.a.size());
    std::copy(record.a.begin(), record.a.end(), values);
    std::copy(record.c.begin(), record.c.end(), values + record.a.size());
}

void record_store::clear() {
    // The first block stays for the records that follow: a store emptied
    // over and over (streaming a capture) then costs no new memory.
    if (blocks_.size() > 1) blocks_.resize(1);
    size_ = 0;
    channels_ = 0;
    checks_.clear();
}

}  // namespace brinmar
