#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <string_view>

// The bodies of the coverage-guided fuzzers, one per parser that reads what
// comes from outside the program: bytes from the meter and files users open.
// Each takes any input and returns 0; it aborts when the parser breaks a
// promise of its header (or the sanitizers stop it first). The fuzzers call
// them through LLVMFuzzerTestOneInput, and the regression test feeds them
// the seed inputs and every input a fuzzer once broke the parser with.
namespace brinmar::fuzz {

// The first byte picks the in-memory calibration's channel count, the second
// the chunk size; the rest is the stream.
int hyp_stream(const std::uint8_t* data, std::size_t size);
// The first byte says whether a nine-channel calibration is loaded, the
// second picks the chunk size; the rest is the stream.
int flt_stream(const std::uint8_t* data, std::size_t size);
// A device file.
int devfile(const std::uint8_t* data, std::size_t size);
// A data file opened as data: instrument (either meter) or processed.
int data_file(const std::uint8_t* data, std::size_t size);
// A file opened as the water blank: a water calibration or an instrument
// file. The first byte picks the data set it is checked against.
int water_file(const std::uint8_t* data, std::size_t size);
// A CTD text file; the first four bytes pick the column numbers.
int ctd_file(const std::uint8_t* data, std::size_t size);
// A data file (after four bytes of choices: corrections and their sources,
// the scattering method and reference, binning, which writers run) through
// the processing steps and every writer of the data set.
int processing(const std::uint8_t* data, std::size_t size);
// The stored settings as the settings store hands them over: each value the
// program asks for is missing, a string or an integer as the input says.
int settings(const std::uint8_t* data, std::size_t size);

struct target {
    std::string_view name;  // also the name of its corpus and regression folders
    int (*run)(const std::uint8_t*, std::size_t);
};

inline constexpr target targets[] = {
    {"hyp_stream", hyp_stream}, {"flt_stream", flt_stream},   {"devfile", devfile},   {"data_file", data_file},
    {"water_file", water_file}, {"ctd_file", ctd_file},       {"settings", settings},     {"processing", processing},
};

}  // namespace brinmar::fuzz
