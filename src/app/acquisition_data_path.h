// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/data_lock.h"
#include "instrument/parent_reader.h"

namespace brinmar {

// The road of the bytes during an acquisition: port, spool, decoder, record
// store and (through hand_over) the continuous file. On its own thread it
// never waits for the window: it reads the port every few milliseconds,
// whatever the window is doing, into a buffer of its own, and hands what it
// read to the reader whenever the data lock is free. A box left open, a slow
// save or a long drawing therefore delays no byte in the system's small
// receive buffer, where it could be overwritten.
//
// The link itself (open, read, hang-up, close) lives on that thread only:
// the serial port may be used only by the thread that opened it. The window
// asks for link work through run(), which executes on the data path's thread
// while the caller waits, holding the data lock on the task's behalf.
//
// Without a thread (threaded == false), nothing runs by itself: pump() reads
// and hands over on the caller's thread, which is how unit tests step an
// acquisition tick by tick.
class acquisition_data_path {
public:
    // Called with the data lock held after the reader has taken in new bytes.
    using hand_over_step = std::function<void()>;

    acquisition_data_path(parent_reader& reader, data_lock& lock, bool threaded, hand_over_step after_feed = {});
    // Stops the thread without reading further; the link stays as it is.
    ~acquisition_data_path();
    acquisition_data_path(const acquisition_data_path&) = delete;
    acquisition_data_path& operator=(const acquisition_data_path&) = delete;

    // Opens the link (the reader's start) on the data path's thread and,
    // when it opened, leaves the thread reading. Throws what opening throws;
    // no thread runs then.
    void start();
    // Runs `task` on the data path's thread and returns when it is done;
    // what it throws is thrown here. The caller holds the data lock.
    void run(const std::function<void()>& task);
    // Everything that has arrived by now is read and handed over. The caller
    // holds the data lock.
    void drain();
    // Without a thread: reads what arrived and hands it over. With one:
    // nothing (the thread does it).
    void pump();
    // Drains, then the thread ends; the link stays open (the reader's stop
    // closes it, through run() before this or directly after).
    void finish();

    // True once the link reported that the port went away; false again after
    // a successful reopen through run().
    bool link_gone() const { return gone_.load(std::memory_order_acquire); }
    bool threaded() const { return threaded_; }
    // Bytes read from the port and not yet handed to the reader.
    std::size_t waiting_bytes() const { return waiting_.load(std::memory_order_relaxed); }

    // Largest read taken from the port at once.
    static constexpr std::size_t read_size = 64 * 1024;
    // A pass that finds the port ever full still lets tasks and the
    // hand-over in.
    static constexpr std::size_t most_read_per_pass = 4 << 20;

private:
    void thread_loop();
    // The thread ends where it stands, reading nothing more.
    void end_thread();
    // Reads what the port holds, up to about `most` bytes, into pending_;
    // notes a hang-up.
    void read_port(std::size_t most = most_read_per_pass);
    // pending_ to the reader, when the lock is (or is already) held.
    void hand_over();

    parent_reader& reader_;
    data_lock& lock_;
    const bool threaded_;
    hand_over_step after_feed_;

    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> chunk_;
    std::atomic<bool> gone_{false};
    std::atomic<std::size_t> waiting_{0};

    std::thread thread_;
    std::mutex tasks_mutex_;
    std::condition_variable wake_;
    const std::function<void()>* task_ = nullptr;
    bool task_done_ = false;
    std::exception_ptr task_failure_;
    bool stopping_ = false;
};

}  // namespace brinmar
