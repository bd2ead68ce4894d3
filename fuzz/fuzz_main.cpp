// One fuzzer per target body; BRINMAR_FUZZ_TARGET names the body.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return brinmar::fuzz::BRINMAR_FUZZ_TARGET(data, size);
}
