/*
 * Reads a user's file of "name = value" lines into attribute pairs for the NetCDF writer. Each
 * name is checked against the fixed list that metadata_names returns, a name may appear only once,
 * and geospatial_lat and geospatial_lon must be a number of degrees in range. Blank and '#' lines
 * are skipped, the pairs come back in the file's order, and every refusal names the path and the
 * line counted from 1.
 */
#include "data/netcdf/netcdf_metadata.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <fstream>
#include <string_view>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

// Strips white space, as is_c_space judges it, from both ends; the result is a view into the same
// text, so it lives only as long as that text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

const std::vector<std::string>& metadata_names() {
    // Built once on first call and then shared by every caller; its order is the one a reader
    // looks for the names in.
    static const std::vector<std::string> names = {
        "title",          "summary",           "keywords",           "keywords_vocabulary", "id",
        "naming_authority", "institution",     "project",            "program",             "license",
        "acknowledgement", "comment",          "platform",           "platform_vocabulary", "creator_name",
        "creator_email",  "creator_url",       "creator_type",       "creator_institution", "contributor_name",
        "contributor_role", "publisher_name",  "publisher_email",    "publisher_url",       "publisher_type",
        "publisher_institution", "geospatial_lat", "geospatial_lon", "sea_name",            "product_version",
    };
    return names;
}

std::vector<std::pair<std::string, std::string>> read_netcdf_metadata(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) throw failure("Unable to open file.");
    std::vector<std::pair<std::string, std::string>> metadata;
    std::string line;
    // The number counts every line read, including the skipped blank and comment lines, so
    // messages match the line in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ", line " + std::to_string(number) + ": ";
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        // Only the first '=' splits the line, so a value may itself contain '='.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            throw failure(where + "a line is \"name = value\", e.g. \"institution = Example Institute\".");
        const std::string name(trimmed(text.substr(0, equals)));
        const std::string value(trimmed(text.substr(equals + 1)));
        const auto& names = metadata_names();
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            std::string known;
            // Lists every settable name, comma separated, in the refusal message.
            for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
            throw failure(where + "\"" + name + "\" is not an attribute that can be set; these can: " + known + ".");
        }
        // A linear search over the pairs already read; since repeats are refused, at most one pair
        // per name is ever kept.
        for (const auto& [given, ignored] : metadata)
            if (given == name) throw failure(where + "\"" + name + "\" is given a second time.");
        // Latitude must lie within -90 to 90 and longitude within -180 to 180 degrees; the value
        // is checked here but kept as text for the writer.
        if (name == "geospatial_lat" || name == "geospatial_lon") {
            const double limit = name == "geospatial_lat" ? 90.0 : 180.0;
            const auto degrees = whole_number(value);
            if (!degrees || *degrees < -limit || *degrees > limit)
                throw failure(where + "\"" + value + "\" is not a " + (limit == 90.0 ? "latitude" : "longitude") +
                              " in decimal degrees (" + (limit == 90.0 ? "-90 to 90, north" : "-180 to 180, east") +
                              " positive).");
        }
        // Only lines that passed every check are kept, in the file's order.
        metadata.emplace_back(name, value);
    }
    return metadata;
}

}  // namespace brinmar
