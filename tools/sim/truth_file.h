#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
#include <string>
#include <vector>

#include "instrument/devfile.h"
#include "sim/meter_generator.h"
#include "sim/truth_record.h"

namespace brinmar {

// The truth file: what a reader must make of every record sent.
//
//   # brinmar-sim truth: model HYP, 83 channels, ...   (one comment line)
//   seq fate time_ms a_1 ... a_N c_1 ... c_N           (one line per record)
//
// separated by single spaces; fate is ok, dropped or lost (see
// truth_record); numbers in the shortest text that reads back to the same
// double, whatever the locale. Lines are flushed as they are written, so a
// test can read the truth of every record it has received.
class truth_file {
public:
    // Creates (or truncates) the file and writes the comment line. Throws
    // brinmar::failure when the file cannot be written.
    truth_file(const std::string& path, const std::string& comment);

    void write(const std::vector<truth_record>& records);

private:
    std::string path_;
    std::ofstream out_;
};

// The comment line's text, without "# ": what sends the records and how
// to read the columns.
std::string truth_comment(const devfile& dev, const meter_settings& settings);

// One record as a line of the file, without the line end.
std::string truth_line(const truth_record& record);

}  // namespace brinmar
