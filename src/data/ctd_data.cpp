#include "data/ctd_data.h"
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/text_fields.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace tf = text_fields;

namespace {

bool has_letter(std::string_view line) {
    for (const char ch : line)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return true;
    return false;
}

// "5.6" seconds read as "5.6e3": exactly 5600 ms, as the decimal text
// means it, where 5.6 * 1000 may miss by a bit and turn a tie in the merge.
double milliseconds_of_seconds(std::string_view seconds) {
    const bool plain_decimal = !seconds.empty() && std::all_of(seconds.begin(), seconds.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+';
    });
    if (plain_decimal)
        if (const auto shifted = tf::whole_number(std::string(seconds) + "e3")) return *shifted;
    return tf::whole_number(seconds).value_or(0.0) * 1000.0;
}

}  // namespace

void CTD_Data::load(const std::string& path, int time_col, int temp_col, int saln_col, int pres_col, time_unit unit) {
    std::ifstream in;
    std::error_code ignored;
    if (path.find('\0') == std::string::npos && !std::filesystem::is_directory(path, ignored)) {
        in.open(path, std::ios::in | std::ios::binary);
    }
    if (!in.is_open()) throw failure("Unable to open file.");

    struct wanted_column {
        int number;  // counted from 1; below 1 names no field
        double ctd_struct::*value;
        const char* quantity;
    };
    const wanted_column wanted[] = {{time_col, &ctd_struct::time, "time"},
                                    {pres_col, &ctd_struct::pres, "pressure"},
                                    {temp_col, &ctd_struct::temp, "temperature"},
                                    {saln_col, &ctd_struct::saln, "salinity"}};

    // Read whole before anything is kept: a refused file leaves no rows.
    std::deque<ctd_struct> read;
    bool in_header = true;
    std::string line;
    int line_number = 0;
    while (tf::read_line(in, line)) {
        ++line_number;
        tf::fields fields(line);
        // A line without fields is no sample, wherever it stands; a blank
        // line among the column titles does not end them either.
        if (!fields.next()) continue;
        if (in_header) {
            if (has_letter(line)) continue;
            in_header = false;
        }
        std::vector<std::string_view> found(1, std::string_view());
        for (tf::fields all(line); const auto field = all.next();) found.push_back(*field);
        const std::string place = path + ", line " + std::to_string(line_number);
        if (found.size() == 2)
            if (const auto refusal = separator_refusal(place, found[1])) throw failure(*refusal);
        ctd_struct row;
        for (const wanted_column& column : wanted) {
            if (column.number < 1) continue;
            const auto at = static_cast<std::size_t>(column.number);
            // A value taken from another line would be merged as this one's.
            if (at >= found.size())
                throw failure(place + ": column " + std::to_string(column.number) + " (" + column.quantity +
                              ") is beyond the line's " + std::to_string(found.size() - 1) + " fields.");
            const auto value = tf::whole_number(found[at]);
            if (!value) throw failure(not_a_number_text(place + ", column " + std::to_string(column.number), found[at]));
            row.*column.value = *value;
        }
        if (time_col >= 1) {
            if (unit == time_unit::seconds) row.time = milliseconds_of_seconds(found[static_cast<std::size_t>(time_col)]);
            if (!std::isfinite(row.time))
                throw failure(place + ": the time " + general_text(row.time, 10) + " is no time.");
            // A time out of order would hold every later record on one row.
            if (!read.empty() && row.time < read.back().time)
                throw failure(place + ": the time " + general_text(row.time, 10) + " ms comes before " +
                              general_text(read.back().time, 10) +
                              " ms on the data line before; the CTD times must run forward.");
        }
        read.push_back(row);
    }
    rows.insert(rows.end(), read.begin(), read.end());
    file_name = path;
}

std::optional<std::string> CTD_Data::separator_refusal(const std::string& place, std::string_view line) {
    tf::fields fields(line);
    const auto only = fields.next();
    if (!only || fields.next()) return std::nullopt;
    const char* separators = nullptr;
    if (only->find(',') != std::string_view::npos) {
        separators = "commas";
    } else if (only->find(';') != std::string_view::npos) {
        separators = "semicolons";
    } else {
        return std::nullopt;
    }
    return place + ": the columns are separated by " + separators +
           "; Brinmar reads CTD columns separated by blanks or tabs.  Save the file with tabs between its columns "
           "(a spreadsheet's \"Text (Tab delimited)\") and load it again.";
}

}  // namespace brinmar
