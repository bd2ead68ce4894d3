#include "data/ctd_data.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "data/text_fields.h"
#include "instrument/failure.h"

namespace brinmar {

namespace tf = text_fields;

namespace {

bool has_letter(std::string_view line) {
    for (const char ch : line)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return true;
    return false;
}

}  // namespace

void CTD_Data::load(const std::string& path, int time_col, int temp_col, int saln_col, int pres_col) {
    std::ifstream in;
    std::error_code ignored;
    if (path.find('\0') == std::string::npos && !std::filesystem::is_directory(path, ignored)) {
        in.open(path, std::ios::in | std::ios::binary);
    }
    if (!in.is_open()) throw failure("Unable to open file.");

    // Carried from line to line: a quantity whose field a line lacks keeps
    // the previous line's value (0 on the first data line).
    ctd_struct row;
    bool in_header = true;
    std::string line;
    while (tf::read_line(in, line)) {
        tf::fields fields(line);
        auto field = fields.next();
        // A line without fields is no sample, wherever it stands; a blank
        // line among the column titles does not end them either.
        if (!field) continue;
        if (in_header) {
            if (has_letter(line)) continue;
            in_header = false;
        }
        for (int number = 1; field; ++number, field = fields.next()) {
            if (number == time_col) row.time = tf::number(*field);
            if (number == pres_col) row.pres = tf::number(*field);
            if (number == saln_col) row.saln = tf::number(*field);
            if (number == temp_col) row.temp = tf::number(*field);
        }
        rows.push_back(row);
    }
    file_name = path;
}

}  // namespace brinmar
