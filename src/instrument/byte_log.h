#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "instrument/block_memory.h"

namespace brinmar {

// The bytes a reader received, in order, from the start of a session (after a
// release: from where the unfinished record began). Kept in memory by default,
// appended to a spool file on disk when one is attached (every append reaches
// the file before append returns, so a killed program leaves all it received
// there), or only counted when the bytes already sit in a file of their own.
// Growing never copies what is kept.
class byte_log {
public:
    byte_log() = default;
    byte_log(const byte_log&) = delete;
    byte_log& operator=(const byte_log&) = delete;
    ~byte_log();

    // Keeps the bytes that arrive from now on in the file at `path`, created
    // empty; what was kept before is forgotten. The log owns the file: it is
    // removed when the log keeps its bytes elsewhere or is destroyed. Throws brinmar::failure
    // "Unable to create the raw spool file <path>." when it cannot be created.
    void keep_in_file(const std::string& path);
    // Keeps the bytes in memory (the default); what was kept is forgotten.
    void keep_in_memory();
    // Keeps only how many bytes arrived; what was kept is forgotten.
    void keep_count_only();
    // Lets go of the spool file and leaves it on the disk, as a crash would,
    // for the next start to offer; then as keep_count_only. Nothing happens
    // unless keeping in a file.
    void leave_file();
    // The spool file's path; empty unless keeping in a file.
    const std::string& file_path() const { return path_; }
    // False once writing to the spool file failed (a full disk); the bytes
    // still count and still reach the decoder.
    bool file_writes_ok() const { return file_ok_; }

    void append(const std::uint8_t* bytes, std::size_t count);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Forgets every byte (a spool file is emptied).
    void clear();
    // Forgets the first `count` bytes; a spool file keeps them on disk.
    void drop_front(std::size_t count);

    // Writes the bytes from `from` on to `out`. Throws brinmar::failure
    // "Unable to read the raw spool file <path>." when the spool cannot be read
    // back; with only a count kept there is nothing to write.
    void write_to(std::ostream& out, std::size_t from = 0) const;
    // The kept bytes from `from` on.
    std::vector<std::uint8_t> bytes(std::size_t from = 0) const;

    byte_log& operator=(std::initializer_list<std::uint8_t> bytes);
    friend bool operator==(const byte_log& l, const std::vector<std::uint8_t>& r) { return l.bytes() == r; }
    friend bool operator==(const byte_log& l, const byte_log& r) { return l.bytes() == r.bytes(); }

private:
    enum class keeping { memory, file, count };
    void forget();

    keeping keeping_ = keeping::memory;
    std::size_t size_ = 0;
    // Memory: fixed-size blocks; the first `front_` bytes of the first block
    // are already dropped.
    std::vector<memory_block<std::uint8_t>> blocks_;
    std::size_t front_ = 0;
    // File: everything since it was attached or cleared; the logical start
    // lies `file_front_` bytes in.
    std::string path_;
    int file_ = -1;  // descriptor: one write per append, no buffer of our own to flush
    std::size_t file_front_ = 0;
    bool file_ok_ = true;
};

}  // namespace brinmar
