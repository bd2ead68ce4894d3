/*
 * Writes the meter's bytes straight into a binary file with no pacing: the constructor truncates
 * the file, each write appends and checks the stream, and close flushes and checks once more.
 */
#include "sim/capture_file_sink.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/failure.h"

namespace brinmar {

capture_file_sink::capture_file_sink(const std::string& path) : path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) throw failure("Cannot create the capture file " + path + ".");
}

void capture_file_sink::write(std::span<const std::uint8_t> bytes, const stop_check& /*stop_requested*/) {
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out_) throw failure("Cannot write the capture file " + path_ + " (is the disk full?).");
}

void capture_file_sink::close() {
    // A second close returns quietly, so close may be called more than once.
    if (!out_.is_open()) return;
    out_.close();
    if (!out_) throw failure("Cannot write the capture file " + path_ + " (is the disk full?).");
}

}  // namespace brinmar
