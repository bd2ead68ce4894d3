// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/data_set.h"

namespace brinmar {

// Writes `path` through `writer` as every save of the program does: never
// over one of the files the data set was made from (its data file, its
// water calibration, its CTD file), whatever name reaches it, and through a
// temporary file beside `path` that takes its name only when complete, so
// that a full disk or a crash leaves the earlier file as it was. The save
// dialog has asked before an existing file is replaced. The data set's
// status text names `path`.
//
// Throws brinmar::failure with the text that says why (see write_output),
// and what the writer throws.
void save_file(HYP_Data& data, const std::string& path, const std::function<void(const std::string&)>& writer);

// The same, never over any of `inputs` instead: for a data set that was not
// read from its files (an acquisition's records come from the meter, and
// its data file names where they may be saved, not where they came from).
void save_file(HYP_Data& data, const std::string& path, const std::vector<std::string>& inputs,
               const std::function<void(const std::string&)>& writer);

}  // namespace brinmar
