#include "data/valve_schedule.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>

#include "data/text_fields.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace tf = text_fields;

std::vector<std::pair<double, double>> read_valve_schedule(const std::string& path) {
    std::ifstream in;
    if (!path.empty() && path.find('\0') == std::string::npos) in.open(path, std::ios::binary);
    if (!in.is_open()) throw failure("Unable to open file.");
    std::vector<std::pair<double, double>> schedule;
    std::string line;
    for (int number = 1; tf::read_line(in, line); ++number) {
        const std::string place = path + ", line " + std::to_string(number);
        tf::fields fields(line);
        const auto first = fields.next();
        if (!first || first->front() == '#') continue;
        // Titles ("start end") may stand above the first period.
        const char lead = tf::lower(first->front());
        if (schedule.empty() && lead >= 'a' && lead <= 'z') continue;
        const auto second = fields.next();
        if (!second) throw failure(place + ": a filtered period needs its start and its end.");
        double times[2] = {};
        int column = 0;
        for (const std::string_view field : {*first, *second}) {
            const auto value = whole_number(field);
            if (!value) throw failure(not_a_number_text(place + ", column " + std::to_string(column + 1), field));
            times[column++] = *value;
        }
        if (const auto extra = fields.next())
            throw failure(place + ", column 3: \"" + std::string(*extra) + "\" follows the period's end.");
        if (times[1] < times[0]) throw failure(place + ": the period ends before it starts.");
        schedule.emplace_back(times[0], times[1]);
    }
    return schedule;
}

}  // namespace brinmar
