#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brinmar {

// The meter's own temperatures (degrees C) as extra columns of an
// instrument-style text file, after its a and c columns: first the external
// (water) temperature, then the internal one. External first, because a
// reader that knows nothing of these columns takes the field after the a
// values as the meter's water temperature, as it does in the maker's files.
// The nine-channel meter has no external sensor: its files carry the
// internal column alone.
//
// A header line before the bin-size line announces them, in the form of the
// device file's lines (values, then "\t; what they are"):
//   "ExtTemp(C)\tIntTemp(C)\t; the meter's temperatures (degrees C) after the a and c columns"
// and the title row names them with the same titles. Readers that know
// nothing of the line keep it as one more header line.
inline constexpr std::string_view external_temperature_title = "ExtTemp(C)";
inline constexpr std::string_view internal_temperature_title = "IntTemp(C)";

// Which of the two columns a file carries, in the file's order.
struct meter_temperature_columns {
    bool external = false;
    bool internal = false;
    friend bool operator==(const meter_temperature_columns&, const meter_temperature_columns&) = default;
};

// The announcing line, without its line end.
std::string meter_temperatures_line_text(const meter_temperature_columns& columns);

// What an announcing line says; nothing for any other line. A line that
// announces but names a title other than the two, one twice, the internal
// before the external, or none, gives `columns` empty and `wrong_title`
// the title at fault (empty when none is named).
struct meter_temperatures_announcement {
    meter_temperature_columns columns;
    std::string wrong_title;
};
std::optional<meter_temperatures_announcement> read_meter_temperatures_line(std::string_view line);

// The titles of `columns`, in the file's order.
std::vector<std::string_view> meter_temperature_titles(const meter_temperature_columns& columns);

}  // namespace brinmar
