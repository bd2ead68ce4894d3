#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
#include <string>

#include "sim/byte_sink.h"

namespace brinmar {

// A raw capture file (.bin): exactly the bytes the meter would have sent,
// written as fast as they are made, as a reader's raw save would hold them.
class capture_file_sink : public byte_sink {
public:
    // Creates or truncates the file; throws brinmar::failure when it cannot.
    explicit capture_file_sink(const std::string& path);

    bool paced() const override { return false; }
    void write(std::span<const std::uint8_t> bytes, const stop_check& stop_requested) override;
    // Throws brinmar::failure when the bytes did not all reach the file.
    void close() override;

private:
    std::string path_;
    std::ofstream out_;
};

}  // namespace brinmar
