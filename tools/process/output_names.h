// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where brinmar-process writes each input's output, decided for the whole
// batch before anything is written, as cp decides where its copies go.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace brinmar {

// A command line that asks for something impossible; nothing is written.
struct usage_error : failure {
    using failure::failure;
};

// The output name "-": standard output.
inline constexpr const char* standard_output_name = "-";

struct output_request {
    std::string option;  // -o as given; empty: beside each input
    // -o always names a folder (decode); otherwise a folder only when it is
    // one already or ends in '/'.
    bool option_is_folder = false;
    bool text = true;  // "-" allowed
    // The file name an input's output gets in a folder: from the input's
    // stem (its name without the last extension).
    std::function<std::string(const std::filesystem::path& input)> file_name;
};

// One output per input, in order: in the folder -o names (made when
// missing), at -o itself for a single input, "-" for standard output, or
// beside the input. Throws usage_error when several inputs are given a name
// that is not a folder, when "-" is given several inputs or a non-text
// format, and when two inputs would be written to one file; failure when
// the folder cannot be made.
std::vector<std::string> plan_outputs(const std::vector<std::string>& inputs, const output_request& request);

// "<stem><suffix>" of `input`: "cast.dat" gives "cast", "sub/cast" gives
// "cast", "c.d" gives "c".
std::string stem_name(const std::filesystem::path& input, const std::string& suffix);

// Refuses an input that cannot be read, with the system's reason: a folder,
// a missing or unreadable file.
void check_readable(const std::string& input);

}  // namespace brinmar
