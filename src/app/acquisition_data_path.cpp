// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/acquisition_data_path.h"

#include <chrono>
#include <exception>

namespace brinmar {

namespace {

// How often the thread looks at the port. The meter sends a few records a
// second; the system's buffer holds seconds of them, so this only bounds how
// late a byte reaches the spool.
constexpr auto read_interval = std::chrono::milliseconds(5);

}  // namespace

acquisition_data_path::acquisition_data_path(parent_reader& reader, data_lock& lock, bool threaded,
                                             hand_over_step after_feed)
    : reader_(reader), lock_(lock), threaded_(threaded), after_feed_(std::move(after_feed)), chunk_(read_size) {}

acquisition_data_path::~acquisition_data_path() { end_thread(); }

void acquisition_data_path::end_thread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard q(tasks_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void acquisition_data_path::start() {
    // The window reads records it was told exist while this thread appends:
    // months of either meter's records fit without the directory moving.
    reader_.records.keep_blocks_in_place(std::size_t{1} << 25);
    if (threaded_) thread_ = std::thread([this] { thread_loop(); });
    try {
        run([this] { reader_.start(); });
    } catch (...) {
        // No thread outlives a link that never opened.
        end_thread();
        throw;
    }
}

void acquisition_data_path::run(const std::function<void()>& task) {
    if (!threaded_ || !thread_.joinable()) {
        task();
        gone_.store(reader_.serial_port && reader_.serial_port->gone(), std::memory_order_release);
        return;
    }
    std::unique_lock q(tasks_mutex_);
    task_ = &task;
    task_done_ = false;
    wake_.notify_all();
    wake_.wait(q, [this] { return task_done_; });
    task_ = nullptr;
    const std::exception_ptr failure = std::exchange(task_failure_, nullptr);
    q.unlock();
    if (failure) std::rethrow_exception(failure);
}

void acquisition_data_path::drain() {
    run([this] {
        read_port();
        hand_over();
    });
}

void acquisition_data_path::pump() {
    if (threaded_) return;
    // One read a tick, as a stepped acquisition always read.
    read_port(1);
    hand_over();
}

void acquisition_data_path::finish() {
    drain();
    end_thread();
}

void acquisition_data_path::thread_loop() {
    std::unique_lock q(tasks_mutex_);
    for (;;) {
        if (task_ && !task_done_) {
            const auto* task = task_;
            q.unlock();
            std::exception_ptr failure;
            try {
                (*task)();
            } catch (...) {
                failure = std::current_exception();
            }
            gone_.store(reader_.serial_port && reader_.serial_port->gone(), std::memory_order_release);
            q.lock();
            task_failure_ = failure;
            task_done_ = true;
            wake_.notify_all();
            continue;
        }
        if (stopping_) return;
        q.unlock();
        read_port();
        if (!pending_.empty() && lock_.try_lock()) {
            hand_over();
            lock_.unlock();
        }
        q.lock();
        wake_.wait_for(q, read_interval, [this] { return stopping_ || (task_ && !task_done_); });
    }
}

void acquisition_data_path::read_port(std::size_t most) {
    serial_link* link = reader_.serial_port.get();
    if (!link || gone_.load(std::memory_order_relaxed)) return;
    std::size_t taken = 0;
    while (taken < most) {
        const std::size_t got = link->read(chunk_.data(), chunk_.size());
        if (got == 0) break;
        pending_.insert(pending_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(got));
        taken += got;
    }
    waiting_.store(pending_.size(), std::memory_order_relaxed);
    // What the port held before it hung up has been read above.
    if (link->gone()) gone_.store(true, std::memory_order_release);
}

void acquisition_data_path::hand_over() {
    if (pending_.empty()) return;
    try {
        reader_.feed(pending_.data(), pending_.size());
    } catch (const std::exception&) {
        // Bad bytes are the reader's to count; nothing may end this thread.
    }
    pending_.clear();
    waiting_.store(0, std::memory_order_relaxed);
    if (after_feed_) after_feed_();
}

}  // namespace brinmar
