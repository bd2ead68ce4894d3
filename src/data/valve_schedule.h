#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <utility>
#include <vector>

namespace brinmar {

// A valve schedule of a flow-through system: the times its intake ran
// through the filter, as [start, end] pairs in the records' milliseconds.
//
// The file holds one filtered period a line, its start and its end as
// numbers separated by spaces or tabs; lines may end in CR LF or LF; blank
// lines, lines whose first field starts with '#', and above the first period
// title lines (whose first field starts with a letter) are passed over. Every
// number is read whole and whatever the C locale. Throws brinmar::failure
// "Unable to open file.", and, naming the file, the line (from 1) and the
// column (the field, from 1):
//   "<file>, line 3, column 2: \"12o\" is not a number."
//   "<file>, line 3: a filtered period needs its start and its end."
//   "<file>, line 3, column 3: \"x\" follows the period's end."
//   "<file>, line 3: the period ends before it starts."
std::vector<std::pair<double, double>> read_valve_schedule(const std::string& path);

}  // namespace brinmar
