// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "instrument/parent_reader.h"

namespace brinmar::python {

// A raw capture decoded and its records copied, each value once, into the
// buffers NumPy arrays are made of, on a second thread while the decoder
// goes on: the copy costs little where a core is free. The memory of a and
// c arrays let go of is kept (a few, up to 512 MiB) and taken up by the
// next capture's: the system's zeroing of fresh pages cost more than the
// copy on a virtual machine.
struct decoded_capture {
    std::unique_ptr<parent_reader> reader;  // its counters; its records as decoded
    pybind11::dict arrays;                  // as record_arrays(..., with_checks = true)
};

// Decodes `capture_path` with the device file at `devfile_path`, whose
// meter has `channels` a and c channels; a and c as float32 when asked,
// else float64. Called with the interpreter lock held; lets it go while
// decoding. Throws what decode_raw_capture throws.
decoded_capture decode_into_arrays(const std::string& devfile_path, const std::string& capture_path,
                                   std::size_t channels, bool float32);

}  // namespace brinmar::python
