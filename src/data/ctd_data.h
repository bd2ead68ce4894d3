#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace brinmar {

// CTD samples: from a CTD file, or one row per record of the data set.
class CTD_Data {
public:
    struct ctd_struct {
        double time = 0.0;  // the CTD file's unit; after merging, the record's time
        double pres = 0.0;  // pressure (depth)
        double saln = 0.0;  // psu
        double temp = 0.0;  // degrees C
    };

    // Appends one row per data line of a CTD text file: header lines (any
    // line with a letter, up to the first without) are skipped, fields are
    // split at spaces and tabs and numbered from 1 (a column number below 1
    // names no field, whose quantity is 0). Lines without fields add no row
    // and do not end the header. Lines may end in CR LF or LF. Sets
    // file_name. Throws "Unable to open file."; and, appending nothing, when
    // a data line lacks a chosen column ("<file>, line 12: column 5
    // (salinity) is beyond the line's 4 fields.") or a chosen field is not a
    // whole number ("<file>, line 12, column 3: \"l4.7483\" is not a
    // number."). The times are read in `time_unit` and kept in milliseconds,
    // the records' unit; they must not go back: "<file>, line 12: the time 60
    // ms comes before 5600 ms on the data line before; the CTD times must run
    // forward." (equal times are kept: a fast CTD may stamp two rows alike).
    //
    // A data line that is one field holding commas or semicolons (a
    // comma-separated file) is refused with what separator_refusal says.
    enum class time_unit { milliseconds, seconds };
    void load(const std::string& path, int time_col, int temp_col, int saln_col, int pres_col,
              time_unit unit = time_unit::milliseconds);

    // What to tell of `line`, at `place` ("<file>, line 4"), when it is one
    // field of values separated by commas or semicolons, as spreadsheets
    // export them: "<place>: the columns are separated by commas; Brinmar
    // reads CTD columns separated by blanks or tabs.  Save the file with
    // tabs between its columns (a spreadsheet's \"Text (Tab delimited)\")
    // and load it again." Nothing for any other line.
    static std::optional<std::string> separator_refusal(const std::string& place, std::string_view line);

    std::deque<ctd_struct> rows;
    std::string file_name;  // the file the rows came from; empty otherwise
};

}  // namespace brinmar
