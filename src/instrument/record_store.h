#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "instrument/block_memory.h"
#include "instrument/hyp_data.h"

namespace brinmar {

// One record's a or c values (1/m) where the store keeps them; valid while the
// store keeps that record. T is const double for reading, double for values
// written in place.
template <typename T>
class basic_channel_values {
public:
    basic_channel_values() = default;
    basic_channel_values(T* values, std::size_t count) : values_(values), count_(count) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t k) const { return values_[k]; }
    T* data() const { return values_; }
    T* begin() const { return values_; }
    T* end() const { return values_ + count_; }
    T& front() const { return values_[0]; }
    T& back() const { return values_[count_ - 1]; }
    operator std::vector<double>() const { return {begin(), end()}; }
    operator basic_channel_values<const double>() const { return {values_, count_}; }

    template <typename U>
    friend bool operator==(const basic_channel_values& l, const basic_channel_values<U>& r) {
        return std::equal(l.begin(), l.end(), r.begin(), r.end());
    }
    friend bool operator==(const basic_channel_values& l, const std::vector<double>& r) {
        return std::equal(l.begin(), l.end(), r.begin(), r.end());
    }

private:
    T* values_ = nullptr;
    std::size_t count_ = 0;
};

using channel_values = basic_channel_values<const double>;
using channel_span = basic_channel_values<double>;

// A stored record read in place; it converts to an owned hyp_data where a copy
// is wanted.
struct record_view {
    double time = 0.0;  // milliseconds
    channel_values a, c;
    operator hyp_data() const { return {time, a, c}; }
};

// A record held elsewhere (a corrected copy) read as a stored one; valid
// while `record` lives unchanged.
inline record_view view_of(const hyp_data& record) {
    return {record.time, {record.a.data(), record.a.size()}, {record.c.data(), record.c.size()}};
}

// A stored record whose time and values are changed in place (not its
// channel counts: record_store::replace does that).
struct record_ref {
    double& time;  // milliseconds
    channel_span a, c;
    operator hyp_data() const { return {time, a, c}; }
    operator record_view() const { return {time, a, c}; }
};

// The most channels per tube a record may have: a meter reports its channel
// count in one byte. It also bounds a record's time, a and c values to what
// the smallest block (the fuzzers' 4 KB) holds.
inline constexpr std::size_t max_record_channels = 255;

// Calibrated records in order, stored in blocks of two megabytes: growing
// never copies what is stored, and no record costs a heap allocation of its
// own. The records of a store hold the channel count of the first record
// appended to it while empty; a record of other counts (a hand-made or
// damaged one) is kept whole beside the blocks.
//
// Two stores may share their records (share): the acquisition's reader
// appends and the data set reads the same records, which live as long as
// either store. A copy of a store copies the records.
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

    record_store() : s_(std::make_shared<storage>()) {}
    record_store(std::initializer_list<hyp_data> records) : record_store() { assign(records.begin(), records.end()); }
    record_store(const record_store& other) : record_store() { copy_of(other); }
    record_store(record_store&& other) : s_(std::exchange(other.s_, std::make_shared<storage>())) {}
    record_store& operator=(const record_store& other) {
        if (s_ != other.s_) copy_of(other);
        return *this;
    }
    record_store& operator=(record_store&& other) {
        if (this != &other) s_ = std::exchange(other.s_, std::make_shared<storage>());
        return *this;
    }
    record_store& operator=(std::initializer_list<hyp_data> records) {
        assign(records.begin(), records.end());
        return *this;
    }

    std::size_t size() const { return s_->size; }
    bool empty() const { return s_->size == 0; }
    // a and c values per record; 0 while the store is empty.
    std::size_t channels() const { return s_->channels; }

    record_view operator[](std::size_t i) const {
        const storage& s = *s_;
        if (!s.odd.empty())
            if (const auto odd = s.odd.find(i); odd != s.odd.end())
                return {odd->second.time, {odd->second.a.data(), odd->second.a.size()},
                        {odd->second.c.data(), odd->second.c.size()}};
        const double* r = s.slot(i);
        return {r[0], channel_values(r + 1, s.channels), channel_values(r + 1 + s.channels, s.channels)};
    }
    record_ref operator[](std::size_t i) {
        storage& s = *s_;
        if (!s.odd.empty())
            if (const auto odd = s.odd.find(i); odd != s.odd.end())
                return {odd->second.time, {odd->second.a.data(), odd->second.a.size()},
                        {odd->second.c.data(), odd->second.c.size()}};
        double* r = s.slot(i);
        return {r[0], channel_span(r + 1, s.channels), channel_span(r + 1 + s.channels, s.channels)};
    }
    record_view front() const { return (*this)[0]; }
    record_view back() const { return (*this)[size() - 1]; }
    record_ref front() { return (*this)[0]; }
    record_ref back() { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // Adds a record of `channels` channels (those of the store's records) and
    // returns where its values go: the a values, then the c values. The
    // caller writes all 2 x channels. The first record of an empty store
    // throws brinmar::failure when it has more than max_record_channels.
    double* append(double time, std::size_t channels, decoder_check check = {});
    void push_back(const hyp_data& record);
    void push_back(const record_view& record);
    template <typename Iterator>
    void assign(Iterator first, Iterator last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }
    // Record i becomes `record`, whatever its channel counts.
    void replace(std::size_t i, const hyp_data& record);
    void pop_back();
    void clear();

    // The decoder's check of record i (a record pushed without one: the
    // default, nothing known and nothing lost).
    const decoder_check& check(std::size_t i) const { return s_->check_slot(i); }

    // From now on this store holds the records of `other`: what either
    // appends or clears, both hold. What this store held before is let go.
    void share(const record_store& other) { s_ = other.s_; }

    // From now on the store's directory of blocks never moves while it grows
    // (up to `records`), so that a thread reading records it was told exist
    // never finds the directory gone under it while another thread appends.
    void keep_blocks_in_place(std::size_t records);
    bool shares_records_with(const record_store& other) const { return s_ == other.s_; }

private:
    struct storage {
        std::vector<memory_block<double>> blocks;
        // One per record, in blocks as the records are: a vector of a day's
        // checks would copy them all each time it doubled.
        std::vector<memory_block<decoder_check>> checks;
        // Read by other threads while the one writer appends (see
        // keep_blocks_in_place).
        std::atomic<std::size_t> size = 0;
        std::size_t channels = 0;
        std::size_t stride = 1;         // doubles per record: time, a, c
        std::size_t block_records = 1;  // records per block
        std::map<std::size_t, hyp_data> odd;  // records of other channel counts, by index

        double* slot(std::size_t i) const {
            return blocks[i / block_records].get() + (i % block_records) * stride;
        }
        static constexpr std::size_t checks_per_block = block_memory_bytes / sizeof(decoder_check);
        decoder_check& check_slot(std::size_t i) const {
            return checks[i / checks_per_block][i % checks_per_block];
        }
    };
    void copy_of(const record_store& other) {
        assign(other.begin(), other.end());
        for (std::size_t i = 0; i < size(); ++i) s_->check_slot(i) = other.check(i);
    }
    // The record's place in the blocks, taken at the end.
    double* grow(double time, std::size_t channels, decoder_check check = {});

    std::shared_ptr<storage> s_;
};

}  // namespace brinmar
