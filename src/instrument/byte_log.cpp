/*
 * Keeps a reader's received bytes in one of three modes, chosen by keep_in_file, keep_in_memory or
 * keep_count_only; each one first calls forget to drop the previous state. append copies bytes
 * into fixed-size memory blocks, writes them straight to the spool descriptor, or only counts
 * them, and size_ grows in every mode. drop_front and clear move the logical start: memory mode
 * frees whole leading blocks, while file mode only advances file_front_. write_to and bytes read
 * from that logical start, and file mode reopens the spool by its path.
 */
#include "instrument/byte_log.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include "instrument/failure.h"

namespace brinmar {

namespace {

constexpr std::size_t block_bytes = block_memory_bytes;

// Hands every byte to the system, which keeps it when the program is killed.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        // A write may take fewer bytes than asked, so the loop resends the rest; EINTR means
        // nothing was written and is retried.
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

byte_log::~byte_log() { forget(); }

void byte_log::forget() {
    if (file_ >= 0) ::close(file_);
    // The spool has served its reader; one left behind marks a reader that
    // never ended (a crash).
    if (!path_.empty()) std::remove(path_.c_str());
    file_ = -1;
    path_.clear();
    file_front_ = 0;
    file_ok_ = true;
    blocks_.clear();
    front_ = 0;
    size_ = 0;
}

void byte_log::keep_in_file(const std::string& path) {
    forget();
    // Binary: a spool must hold exactly the bytes the meter sent.
    file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file_ < 0) {
        keeping_ = keeping::memory;
        // forget has already run, so the log falls back to memory rather than staying in file mode
        // with no descriptor.
        throw failure("Unable to create the raw spool file " + path + ".");
    }
    path_ = path;
    keeping_ = keeping::file;
}

void byte_log::keep_in_memory() {
    forget();
    keeping_ = keeping::memory;
}

void byte_log::keep_count_only() {
    forget();
    keeping_ = keeping::count;
}

void byte_log::leave_file() {
    if (keeping_ != keeping::file) return;
    // Clearing the path first keeps forget, reached through keep_count_only, from removing the
    // file, though it still closes the descriptor.
    path_.clear();
    keep_count_only();
}

void byte_log::append(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    switch (keeping_) {
    case keeping::memory: {
        std::size_t done = 0;
        while (done < count) {
            // end is the offset, counted across all blocks, where the next byte goes. With 2 MiB
            // blocks, front_ 10 and size_ 2 MiB minus 10, end equals the capacity, so a new block
            // is added and copying starts at offset 0.
            const std::size_t end = front_ + size_ + done;
            if (end == blocks_.size() * block_bytes)
                blocks_.push_back(make_memory_block<std::uint8_t>());
            const std::size_t in_block = end % block_bytes;
            const std::size_t n = std::min(count - done, block_bytes - in_block);
            std::memcpy(blocks_[end / block_bytes].get() + in_block, bytes + done, n);
            done += n;
        }
        break;
    }
    case keeping::file:
        // Written at once: the spool is what survives a crash.
        if (file_ok_ && !write_all(file_, bytes, count)) file_ok_ = false;
        break;
    case keeping::count: break;
    }
    size_ += count;
}

void byte_log::clear() {
    size_ = 0;
    blocks_.clear();
    front_ = 0;
    file_front_ = 0;
    // Count and memory modes have no descriptor, so only a spool is truncated and rewound.
    if (file_ >= 0) file_ok_ = ::ftruncate(file_, 0) == 0 && ::lseek(file_, 0, SEEK_SET) == 0;
}

void byte_log::drop_front(std::size_t count) {
    count = std::min(count, size_);
    size_ -= count;
    if (keeping_ == keeping::file) {
        file_front_ += count;
        return;
    }
    front_ += count;
    // Only blocks that lie wholly before front_ are freed. With 2 MiB blocks and front_ at 5 MiB,
    // two blocks go and front_ becomes 1 MiB.
    const std::size_t whole = std::min(front_ / block_bytes, blocks_.size());
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(whole));
    front_ -= whole * block_bytes;
    // An empty log also frees its partly used block, so the next append starts at block 0.
    if (size_ == 0) {
        blocks_.clear();
        front_ = 0;
    }
}

void byte_log::write_to(std::ostream& out, std::size_t from) const {
    if (from >= size_) return;
    switch (keeping_) {
    case keeping::memory: {
        std::size_t at = front_ + from;
        const std::size_t end = front_ + size_;
        while (at < end) {
            const std::size_t in_block = at % block_bytes;
            const std::size_t n = std::min(end - at, block_bytes - in_block);
            out.write(reinterpret_cast<const char*>(blocks_[at / block_bytes].get() + in_block),
                      static_cast<std::streamsize>(n));
            at += n;
        }
        break;
    }
    case keeping::file: {
        std::ifstream in(path_, std::ios::binary);
        // The read starts past the bytes drop_front skipped and past `from`.
        in.seekg(static_cast<std::streamoff>(file_front_ + from));
        std::vector<char> buffer(std::size_t{1} << 16);
        std::size_t left = size_ - from;
        while (left > 0 && in) {
            const std::size_t n = std::min(left, buffer.size());
            in.read(buffer.data(), static_cast<std::streamsize>(n));
            const auto got = static_cast<std::size_t>(in.gcount());
            out.write(buffer.data(), static_cast<std::streamsize>(got));
            left -= got;
        }
        // A short read means the spool holds fewer bytes than size_, as after failed writes.
        if (left > 0) throw failure("Unable to read the raw spool file " + path_ + ".");
        break;
    }
    case keeping::count: break;
    }
}

std::vector<std::uint8_t> byte_log::bytes(std::size_t from) const {
    // Collects whatever write_to emits into the vector, so every mode shares one read path; count
    // mode returns an empty vector.
    struct sink : std::streambuf {
        std::vector<std::uint8_t>* out;
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            out->insert(out->end(), s, s + n);
            return n;
        }
    } buffer;
    std::vector<std::uint8_t> out;
    buffer.out = &out;
    std::ostream stream(&buffer);
    write_to(stream, from);
    return out;
}

byte_log& byte_log::operator=(std::initializer_list<std::uint8_t> bytes) {
    clear();
    append(bytes.begin(), bytes.size());
    return *this;
}

}  // namespace brinmar
