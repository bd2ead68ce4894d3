#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a NetCDF file back with the netCDF C library, and holding it
// against the text file Brinmar writes of the same data: every number the
// text file prints must be the NetCDF value printed to the text file's ten
// significant digits.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "instrument/number_text.h"

namespace brinmar::testing {

class netcdf_file {
public:
    explicit netcdf_file(const std::string& path) {
        if (nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR) throw std::runtime_error("cannot open " + path);
    }
    ~netcdf_file() { nc_close(id_); }
    netcdf_file(const netcdf_file&) = delete;
    netcdf_file& operator=(const netcdf_file&) = delete;

    int id() const { return id_; }

    std::vector<std::string> variables() const {
        int count = 0;
        nc_inq_nvars(id_, &count);
        std::vector<std::string> names;
        for (int v = 0; v < count; ++v) {
            char name[NC_MAX_NAME + 1];
            nc_inq_varname(id_, v, name);
            names.emplace_back(name);
        }
        return names;
    }

    int variable(const std::string& name) const {
        int var = -1;
        if (nc_inq_varid(id_, name.c_str(), &var) != NC_NOERR) throw std::runtime_error("no variable " + name);
        return var;
    }

    // The variable's lengths, one per dimension.
    std::vector<std::size_t> shape(const std::string& name) const {
        const int var = variable(name);
        int rank = 0;
        nc_inq_varndims(id_, var, &rank);
        std::vector<int> dims(static_cast<std::size_t>(rank));
        nc_inq_vardimid(id_, var, dims.data());
        std::vector<std::size_t> lengths;
        for (const int dim : dims) {
            std::size_t length = 0;
            nc_inq_dimlen(id_, dim, &length);
            lengths.push_back(length);
        }
        return lengths;
    }

    // Every value, row by row.
    std::vector<double> values(const std::string& name) const {
        std::size_t total = 1;
        for (const std::size_t length : shape(name)) total *= length;
        std::vector<double> all(total);
        if (total > 0 && nc_get_var_double(id_, variable(name), all.data()) != NC_NOERR)
            throw std::runtime_error("cannot read " + name);
        return all;
    }

    // A text attribute; nothing when absent. `var` empty: a global one.
    std::optional<std::string> text(const std::string& var, const std::string& attribute) const {
        const int v = var.empty() ? NC_GLOBAL : variable(var);
        std::size_t length = 0;
        nc_type type = NC_NAT;
        if (nc_inq_att(id_, v, attribute.c_str(), &type, &length) != NC_NOERR || type != NC_CHAR) return std::nullopt;
        std::string value(length, '\0');
        nc_get_att_text(id_, v, attribute.c_str(), value.data());
        return value;
    }

private:
    int id_ = -1;
};

// The text file's numbers against the NetCDF file's. Columns are told apart
// by their titles: Time(ms), c/C or a/A followed by the wavelength (as the
// text file prints it, 6 digits), temp, saln, pres, dT, flag (quality_flag),
// any of these after "sd_" (the spread of a bin) and n. A data line with one
// field more than there are titles starts with the time (the nine-channel
// processed file has no time title). `titles_line` is the line number (from
// 1) of the titles; every line after it is a data line.
inline void expect_same_numbers(const std::string& text_path, std::size_t titles_line, const netcdf_file& nc) {
    std::ifstream in(text_path, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << text_path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), titles_line) << text_path;

    const auto split = [](const std::string& line) {
        std::vector<std::string> fields;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        return fields;  // every field is followed by a tab, so none is empty
    };

    const std::vector<double> a_wl = nc.values("wavelength_a"), c_wl = nc.values("wavelength_c");
    const std::vector<double> a = nc.values("a"), c = nc.values("c"), time = nc.values("meter_time");
    const std::vector<std::string> variables = nc.variables();
    const auto has = [&](const char* name) {
        for (const auto& v : variables)
            if (v == name) return true;
        return false;
    };
    // The variables of one value per record (or bin) besides the time.
    std::map<std::string, std::vector<double>> series;
    for (const char* name : {"temperature", "salinity", "pressure", "dT", "quality_flag", "sd_temperature",
                             "sd_salinity", "sd_pressure", "sd_dT", "n"})
        if (has(name)) series[name] = nc.values(name);
    std::map<std::string, std::vector<double>> spectra;
    for (const char* name : {"sd_a", "sd_c"})
        if (has(name)) spectra[name] = nc.values(name);

    // What each column holds: a pointer to the values and the stride.
    struct column {
        const std::vector<double>* values;
        std::size_t offset, stride;
        std::string title;
    };
    std::vector<column> columns;
    const std::vector<std::string> titles = split(lines[titles_line - 1]);
    const auto channel = [](const std::vector<double>& wl, const std::string& text) -> std::size_t {
        for (std::size_t k = 0; k < wl.size(); ++k)
            if (general_text(wl[k], 6) == text) return k;
        ADD_FAILURE() << "no channel at " << text << " nm";
        return 0;
    };
    const std::map<std::string, std::string> series_of_title = {
        {"temp", "temperature"}, {"saln", "salinity"}, {"pres", "pressure"}, {"dT", "dT"}, {"flag", "quality_flag"},
        {"sd_temp", "sd_temperature"}, {"sd_saln", "sd_salinity"}, {"sd_pres", "sd_pressure"}, {"sd_dT", "sd_dT"},
        {"n", "n"}};
    std::size_t series_seen = 0;
    for (const std::string& title : titles) {
        const bool spread = title.rfind("sd_", 0) == 0;
        const std::string of = spread ? title.substr(3) : title;
        if (title == "Time(ms)") {
            columns.push_back({&time, 0, 1, title});
        } else if (series_of_title.count(title)) {
            const std::string& name = series_of_title.at(title);
            ASSERT_TRUE(series.count(name)) << "the NetCDF file has no " << name;
            columns.push_back({&series[name], 0, 1, title});
            ++series_seen;
        } else if (of[0] == 'a' || of[0] == 'A' || of[0] == 'c' || of[0] == 'C') {
            const bool is_a = of[0] == 'a' || of[0] == 'A';
            const std::vector<double>& wl = is_a ? a_wl : c_wl;
            const std::vector<double>* values = is_a ? &a : &c;
            if (spread) {
                const std::string name = is_a ? "sd_a" : "sd_c";
                ASSERT_TRUE(spectra.count(name)) << "the NetCDF file has no " << name;
                values = &spectra[name];
            }
            columns.push_back({values, channel(wl, of.substr(1)), wl.size(), title});
        } else {
            FAIL() << "unknown title " << title;
        }
    }
    EXPECT_EQ(series_seen, series.size()) << "variables the text file does not have";
    for (const auto& [name, values] : spectra) EXPECT_EQ(values.size(), name == "sd_a" ? a.size() : c.size()) << name;
    EXPECT_EQ(spectra.size(), series.count("n") ? 2u : 0u) << "the spread of a and c goes with the bins";

    const std::size_t records = time.size();
    ASSERT_EQ(lines.size() - titles_line, records) << "records";
    ASSERT_EQ(a.size(), records * a_wl.size());
    ASSERT_EQ(c.size(), records * c_wl.size());
    for (std::size_t r = 0; r < records; ++r) {
        std::vector<std::string> fields = split(lines[titles_line + r]);
        if (fields.size() == columns.size() + 1) {
            EXPECT_EQ(fields.front(), general_text(time[r], 10)) << "time of record " << r;
            fields.erase(fields.begin());
        }
        ASSERT_EQ(fields.size(), columns.size()) << "record " << r;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const column& col = columns[k];
            const double value = (*col.values)[r * col.stride + col.offset];
            ASSERT_EQ(fields[k], general_text(value, 10)) << col.title << " of record " << r;
        }
    }
}

}  // namespace brinmar::testing
