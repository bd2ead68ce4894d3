#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <functional>
#include <span>

namespace brinmar {

// Writes all of `bytes` to a non-blocking descriptor, waiting in short polls
// while it is full. Returns false, with part of the bytes maybe written, as
// soon as give_up() says so. Throws brinmar::failure(`failure_text`) when the
// descriptor fails.
bool write_to_line(int fd, std::span<const std::uint8_t> bytes, const std::function<bool()>& give_up,
                   const char* failure_text);

}  // namespace brinmar
