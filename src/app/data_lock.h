// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace brinmar {

// The one lock between the window's thread and the acquisition's data path
// (acquisition_data_path). The data path takes it only to hand over what it
// read (decode, store, continuous file) and never waits for it: while the
// window holds it, bytes keep coming off the port into the data path's own
// buffer. The window holds it while it reads or changes the reader and the
// data set, and lets go for the length of every modal loop (a box, a file
// dialog), so that no question a person has not answered yet holds the data.
//
// The window's thread may take it again while holding it (a command inside
// an event inside a box); the data path's thread takes it once at a time.
class data_lock {
public:
    void lock() {
        mutex_.lock();
        if (depth_++ == 0) owner_ = std::this_thread::get_id();
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        if (depth_++ == 0) owner_ = std::this_thread::get_id();
        return true;
    }
    void unlock() {
        if (--depth_ == 0) owner_ = std::thread::id();
        mutex_.unlock();
    }

    // While it lives, the calling thread holds none of the lock, however
    // often it had taken it; on leaving, it holds it as often as before.
    // Meant for the window's thread around a modal loop; a thread that does
    // not hold the lock (or a null lock) gives nothing up.
    class released {
    public:
        explicit released(data_lock* lock) : lock_(lock) {
            if (!lock_ || lock_->owner_.load() != std::this_thread::get_id()) return;
            given_up_ = lock_->depth_;
            for (int i = 0; i < given_up_; ++i) lock_->unlock();
        }
        ~released() {
            for (int i = 0; i < given_up_; ++i) lock_->lock();
        }
        released(const released&) = delete;
        released& operator=(const released&) = delete;

    private:
        data_lock* lock_;
        int given_up_ = 0;
    };

private:
    std::recursive_mutex mutex_;
    // Changed only by the thread holding the mutex; the owner is read by
    // threads that may not hold it, to learn that they do not.
    int depth_ = 0;
    std::atomic<std::thread::id> owner_{};
};

}  // namespace brinmar
