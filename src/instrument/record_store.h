#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "instrument/block_memory.h"
#include "instrument/hyp_data.h"

namespace brinmar {

// One record's a or c values (1/m) where the store keeps them; valid while the
// store keeps that record.
class channel_values {
public:
    channel_values() = default;
    channel_values(const double* values, std::size_t count) : values_(values), count_(count) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const double& operator[](std::size_t k) const { return values_[k]; }
    const double* data() const { return values_; }
    const double* begin() const { return values_; }
    const double* end() const { return values_ + count_; }
    const double& front() const { return values_[0]; }
    const double& back() const { return values_[count_ - 1]; }
    operator std::vector<double>() const { return {begin(), end()}; }

    friend bool operator==(const channel_values& l, const channel_values& r) {
        return std::equal(l.begin(), l.end(), r.begin(), r.end());
    }
    friend bool operator==(const channel_values& l, const std::vector<double>& r) {
        return std::equal(l.begin(), l.end(), r.begin(), r.end());
    }

private:
    const double* values_ = nullptr;
    std::size_t count_ = 0;
};

// A stored record read in place; it converts to an owned hyp_data where a copy
// is wanted.
struct record_view {
    double time = 0.0;  // milliseconds
    channel_values a, c;
    operator hyp_data() const { return {time, a, c}; }
};

// Calibrated records in order, stored in blocks of two megabytes: growing
// never copies what is stored, and no record costs a heap allocation of its
// own. Every record holds the same number of channels, fixed by the first
// record appended to an empty store.
class record_store {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = record_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = record_view;

        iterator() = default;
        iterator(const record_store* store, std::size_t at) : store_(store), at_(at) {}
        record_view operator*() const { return (*store_)[at_]; }
        record_view operator[](difference_type n) const { return (*store_)[at_ + static_cast<std::size_t>(n)]; }
        iterator& operator++() { ++at_; return *this; }
        iterator operator++(int) { auto old = *this; ++at_; return old; }
        iterator& operator--() { --at_; return *this; }
        iterator operator--(int) { auto old = *this; --at_; return old; }
        iterator& operator+=(difference_type n) { at_ += static_cast<std::size_t>(n); return *this; }
        iterator& operator-=(difference_type n) { at_ -= static_cast<std::size_t>(n); return *this; }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const iterator& l, const iterator& r) {
            return static_cast<difference_type>(l.at_) - static_cast<difference_type>(r.at_);
        }
        friend bool operator==(const iterator& l, const iterator& r) { return l.at_ == r.at_; }
        friend auto operator<=>(const iterator& l, const iterator& r) { return l.at_ <=> r.at_; }

    private:
        const record_store* store_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // a and c values per record; 0 while the store is empty.
    std::size_t channels() const { return channels_; }

    record_view operator[](std::size_t i) const {
        const double* r = slot(i);
        return {r[0], channel_values(r + 1, channels_), channel_values(r + 1 + channels_, channels_)};
    }
    record_view front() const { return (*this)[0]; }
    record_view back() const { return (*this)[size_ - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size_}; }

    // Adds a record of `channels` channels and returns where its values go:
    // the a values, then the c values. The caller writes all 2 x channels.
    double* append(double time, std::size_t channels, decoder_check check = {});
    void push_back(const hyp_data& record);
    void clear();

    // The decoder's check of record i (a record pushed without one: the
    // default, nothing known and nothing lost).
    const decoder_check& check(std::size_t i) const { return checks_[i]; }

private:
    const double* slot(std::size_t i) const {
        return blocks_[i / block_records_].get() + (i % block_records_) * stride_;
    }

    std::vector<memory_block<double>> blocks_;
    std::vector<decoder_check> checks_;  // one per record
    std::size_t size_ = 0;
    std::size_t channels_ = 0;
    std::size_t stride_ = 1;         // doubles per record: time, a, c
    std::size_t block_records_ = 1;  // records per block
};

}  // namespace brinmar
