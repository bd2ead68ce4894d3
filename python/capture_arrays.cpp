// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_arrays.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "data/raw_capture_import.h"
#include "instrument/failure.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

// Address space the arrays of earlier captures were let go of, kept for
// the next capture: on a virtual machine the system's zeroing of fresh
// pages, on their first write, costs more than copying the values into
// them, and a pipeline decodes capture after capture, letting each go.
// A few mappings and so many bytes are kept; the rest goes back at once.
class released_mappings {
public:
    // Never destroyed: arrays may be let go of while the interpreter exits.
    static released_mappings& kept() {
        static auto* mappings = new released_mappings;
        return *mappings;
    }

    // `bytes` of address space (pages backed only as they are written),
    // with the pages of a kept mapping where there is one. Throws
    // std::bad_alloc.
    void* take(std::size_t bytes) {
        mapping reused{};
        {
            const std::lock_guard held(lock_);
            // The largest has the most pages to take up.
            const auto largest = std::max_element(mappings_.begin(), mappings_.end(),
                                                  [](const mapping& l, const mapping& r) { return l.bytes < r.bytes; });
            if (largest != mappings_.end()) {
                reused = *largest;
                mappings_.erase(largest);
                bytes_ -= reused.bytes;
            }
        }
        if (reused.start) {
            void* grown = ::mremap(reused.start, reused.bytes, bytes, MREMAP_MAYMOVE);
            if (grown != MAP_FAILED) return grown;
            ::munmap(reused.start, reused.bytes);
        }
        void* fresh = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (fresh == MAP_FAILED) throw std::bad_alloc();
        // Only a hint: without large pages the buffer works the same.
        ::madvise(fresh, bytes, MADV_HUGEPAGE);
        return fresh;
    }

    void give(void* start, std::size_t bytes) {
        {
            const std::lock_guard held(lock_);
            if (mappings_.size() < most_mappings && bytes_ + bytes <= most_bytes) {
                mappings_.push_back({start, bytes});
                bytes_ += bytes;
                return;
            }
        }
        ::munmap(start, bytes);
    }

private:
    // a and c of the last two captures of a day's length or so.
    static constexpr std::size_t most_mappings = 4;
    static constexpr std::size_t most_bytes = std::size_t{512} << 20;
    struct mapping {
        void* start = nullptr;
        std::size_t bytes = 0;
    };
    std::mutex lock_;
    std::vector<mapping> mappings_;
    std::size_t bytes_ = 0;
};

// Values in address space reserved at once for the most a capture may
// hold: pages are backed only as they are written (large pages where the
// system gives them, as NumPy's own arrays get), and nothing moves or is
// copied again as the buffer fills.
template <typename T>
class reserved_buffer {
public:
    explicit reserved_buffer(std::size_t most)
        : bytes_(std::max<std::size_t>(most, 1) * sizeof(T)),
          data_(static_cast<T*>(released_mappings::kept().take(bytes_))),
          most_(most) {}
    ~reserved_buffer() {
        if (data_) ::munmap(data_, bytes_);
    }
    reserved_buffer(const reserved_buffer&) = delete;
    reserved_buffer& operator=(const reserved_buffer&) = delete;

    T* data() const { return data_; }
    std::size_t most() const { return most_; }

    // The first `count` values as an array of `shape`, which owns them from
    // now on; the address space past them goes back to the system.
    py::array_t<T> release(const std::vector<py::ssize_t>& shape, std::size_t count) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t kept = std::min(bytes_, std::max<std::size_t>(1, (count * sizeof(T) + page - 1) / page) * page);
        if (kept < bytes_) ::munmap(reinterpret_cast<char*>(data_) + kept, bytes_ - kept);
        struct mapping {
            void* start;
            std::size_t bytes;
        };
        auto* owned = new mapping{data_, kept};
        data_ = nullptr;
        const py::capsule owner(owned, [](void* m) {
            const auto* held = static_cast<mapping*>(m);
            released_mappings::kept().give(held->start, held->bytes);
            delete held;
        });
        return py::array_t<T>(shape, static_cast<const T*>(owned->start), owner);
    }

private:
    std::size_t bytes_;
    T* data_;
    std::size_t most_;
};

// Copies the records a decoder publishes into the buffers, on its own
// thread (run), told of them in batches: a wake-up per chunk of the capture
// would cost more than the copy it saves.
template <typename T>
class record_copier {
public:
    // For at most `most_records` records of `channels` channels.
    record_copier(std::size_t channels, std::size_t most_records)
        : channels_(channels),
          a_(most_records * channels),
          c_(most_records * channels) {}

    // Called by the decoding thread after each chunk.
    void offer(const record_store& records) {
        const std::size_t count = records.size();
        if (count < offered_ + batch_records) return;
        offered_ = count;
        {
            const std::lock_guard held(lock_);
            store_ = &records;
            published_ = count;
        }
        woken_.notify_one();
    }

    // Every record of `records` is decoded (none: the decoding failed);
    // run copies what it was told of and returns.
    void finish(const record_store* records) {
        {
            const std::lock_guard held(lock_);
            if (records) {
                store_ = records;
                published_ = records->size();
            }
            finished_ = true;
        }
        woken_.notify_one();
    }

    void run() {
        try {
            std::unique_lock held(lock_);
            for (;;) {
                woken_.wait(held, [&] { return published_ > copied_ || finished_; });
                const std::size_t until = published_;
                const bool last = finished_;
                const record_store* store = store_;
                held.unlock();
                if (until > copied_) copy(*store, copied_, until);
                copied_ = until;
                if (last) return;
                held.lock();
            }
        } catch (...) {
            failed_ = std::current_exception();
        }
    }

    // After run returned, with the interpreter lock: a and c into `out`.
    void arrays(py::dict& out) {
        if (failed_) std::rethrow_exception(failed_);
        const auto count = static_cast<py::ssize_t>(copied_);
        const auto width = static_cast<py::ssize_t>(channels_);
        out["a"] = a_.release({count, width}, copied_ * channels_);
        out["c"] = c_.release({count, width}, copied_ * channels_);
    }

private:
    static constexpr std::size_t batch_records = 512;

    void copy(const record_store& records, std::size_t first, std::size_t end) {
        if (end * channels_ > a_.most()) throw failure("The capture grew while it was decoded.");
        T* a = a_.data();
        T* c = c_.data();
        const auto width = static_cast<std::ptrdiff_t>(channels_);
        for (std::size_t i = first; i < end; ++i) {
            const record_view r = records[i];
            std::copy(r.a.begin(), r.a.begin() + width, a + i * channels_);
            std::copy(r.c.begin(), r.c.begin() + width, c + i * channels_);
        }
    }

    const std::size_t channels_;
    std::size_t offered_ = 0;  // the decoding thread's alone
    std::size_t copied_ = 0;   // the copying thread's alone until it returns
    std::mutex lock_;
    std::condition_variable woken_;
    const record_store* store_ = nullptr;
    std::size_t published_ = 0;
    bool finished_ = false;
    std::exception_ptr failed_;
    reserved_buffer<T> a_, c_;
};

template <typename T>
decoded_capture decode_with(const std::string& devfile_path, const std::string& capture_path, std::size_t channels) {
    // Every record takes at least a byte of the capture.
    std::error_code unknown;
    const std::uintmax_t bytes = std::filesystem::file_size(capture_path, unknown);
    record_copier<T> copier(channels, unknown ? std::size_t{1} << 25 : std::max<std::size_t>(bytes, 1));
    decoded_capture out;
    {
        py::gil_scoped_release unlocked;
        std::jthread copying([&] { copier.run(); });
        try {
            out.reader = decode_raw_capture(devfile_path, capture_path,
                                            [&](const parent_reader& reader) { copier.offer(reader.records); });
        } catch (...) {
            copier.finish(nullptr);
            throw;
        }
        copier.finish(&out.reader->records);
    }
    // What each record holds besides its values is small: copied once the
    // count is known.
    const record_store& records = out.reader->records;
    const auto count = static_cast<py::ssize_t>(records.size());
    py::array_t<double> time(count);
    py::array_t<float> internal(count);
    py::array_t<float> external(count);
    py::array_t<std::uint32_t> lost(count);
    {
        double* times = time.mutable_data();
        float* internal_into = internal.mutable_data();
        float* external_into = external.mutable_data();
        std::uint32_t* lost_into = lost.mutable_data();
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < records.size(); ++i) {
            times[i] = records[i].time;
            const decoder_check& check = records.check(i);
            internal_into[i] = check.internal_temp;
            external_into[i] = check.external_temp;
            lost_into[i] = check.lost_before;
        }
    }
    out.arrays["meter_time"] = time;
    copier.arrays(out.arrays);
    out.arrays["internal_temperature"] = internal;
    out.arrays["external_temperature"] = external;
    out.arrays["lost_before"] = lost;
    return out;
}

}  // namespace

decoded_capture decode_into_arrays(const std::string& devfile_path, const std::string& capture_path,
                                   std::size_t channels, bool float32) {
    return float32 ? decode_with<float>(devfile_path, capture_path, channels)
                   : decode_with<double>(devfile_path, capture_path, channels);
}

}  // namespace brinmar::python
