/*
 * Writes and reads the header line naming which meter temperature columns follow the a and c
 * columns. Each title is followed by a tab, external comes before internal, and a fixed tail ends
 * the line.
 */
#include "data/meter_temperature_columns.h"
// SPDX-License-Identifier: GPL-3.0-or-later

namespace brinmar {

namespace {

constexpr std::string_view line_tail = "; the meter's temperatures (degrees C) after the a and c columns";

}  // namespace

std::vector<std::string_view> meter_temperature_titles(const meter_temperature_columns& columns) {
    std::vector<std::string_view> titles;
    if (columns.external) titles.push_back(external_temperature_title);
    if (columns.internal) titles.push_back(internal_temperature_title);
    return titles;
}

std::string meter_temperatures_line_text(const meter_temperature_columns& columns) {
    std::string text;
    for (const std::string_view title : meter_temperature_titles(columns)) {
        text += title;
        text += '\t';
    }
    text += line_tail;
    return text;
}

std::optional<meter_temperatures_announcement> read_meter_temperatures_line(std::string_view line) {
    // A line end of the other platform is left on the line by the readers.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < line_tail.size() || line.substr(line.size() - line_tail.size()) != line_tail)
        return std::nullopt;
    line.remove_suffix(line_tail.size());
    meter_temperatures_announcement said;
    meter_temperature_columns& columns = said.columns;
    // Any bad title clears the columns and reports that title, so the caller gets either a usable
    // set or the offending word.
    const auto wrong = [&said](std::string_view title) {
        said.columns = {};
        said.wrong_title = title;
        return said;
    };
    while (!line.empty()) {
        // Titles are split on spaces or tabs. Runs of separators give empty titles, which are
        // skipped, and once no separator is left the rest of the line is the last title.
        const auto end = line.find_first_of(" \t");
        const std::string_view title = line.substr(0, end);
        line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
        if (title.empty()) continue;
        // External is accepted only before internal and only once, and internal only once, so a
        // repeated or reordered title is wrong.
        if (title == external_temperature_title && !columns.external && !columns.internal) {
            columns.external = true;
        } else if (title == internal_temperature_title && !columns.internal) {
            columns.internal = true;
        } else {
            return wrong(title);
        }
    }
    // A line with the tail but no title is wrong, with an empty title.
    if (!columns.external && !columns.internal) return wrong({});
    return said;
}

}  // namespace brinmar
