/*
 * Reads a NetCDF file this program wrote back into an HYP_Data set, and tells whether a path is
 * NetCDF at all so load_data_file can choose between read_netcdf and the text loader. A small
 * wrapper around the netCDF C library opens the file, looks up variables, dimension lengths and
 * attributes, and closes it however reading ends. read_netcdf first checks the shapes of a, c and
 * their wavelengths, then fills the wavelengths, device lines, kind and column order, records, CTD
 * rows, the meter's temperatures and the acquisition start, in that order, before its last
 * calibration steps.
 */
#include "data/netcdf/netcdf_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "data/utc_time.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

// The one message for any NetCDF file whose variables or shapes are not the ones the writer makes.
constexpr const char* not_ours_text = "File does not appear to be an HYP or FLT file.";

class open_file {
public:
    // A path with an embedded NUL would be cut short by c_str, so it is refused before the library
    // sees it; a failed open throws, so no id is ever left half open.
    explicit open_file(const std::string& path) {
        if (path.find('\0') != std::string::npos || nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR)
            throw failure("Unable to open file.");
    }
    // Closes on every way out of read_netcdf, throws included; copying is deleted so that only one
    // object closes the id.
    ~open_file() { nc_close(id_); }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;

    // Nothing when the file has no variable of that name, which read_netcdf turns into the
    // not-ours message or an absent optional column.
    std::optional<int> variable(const char* name) const {
        int var = -1;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR) return std::nullopt;
        return var;
    }
    // Length of the variable's `dimension`th dimension, counted from 0, or 0 when it has fewer
    // dimensions; e.g. for a over (time, wavelength_a), dimension 1 is the number of a channels.
    std::size_t length(int var, int dimension) const {
        int dims[NC_MAX_VAR_DIMS];
        int rank = 0;
        nc_inq_varndims(id_, var, &rank);
        if (dimension >= rank) return 0;
        nc_inq_vardimid(id_, var, dims);
        std::size_t n = 0;
        nc_inq_dimlen(id_, dims[dimension], &n);
        return n;
    }
    // The whole variable as doubles in row-major order, so `count` must be its total number of
    // values; a failed read is reported as a foreign file.
    std::vector<double> values(int var, std::size_t count) const {
        std::vector<double> all(count);
        if (count > 0 && nc_get_var_double(id_, var, all.data()) != NC_NOERR) throw failure(not_ours_text);
        return all;
    }
    // Only character attributes; a number stored under the name gives nothing. The string is as
    // long as the attribute, with no terminating NUL added.
    std::optional<std::string> text(int var, const char* name) const {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        if (nc_inq_att(id_, var, name, &type, &length) != NC_NOERR || type != NC_CHAR) return std::nullopt;
        std::string value(length, '\0');
        if (length > 0) nc_get_att_text(id_, var, name, value.data());
        return value;
    }
    // Only a single numeric value; text or an array of numbers gives nothing.
    std::optional<double> number(int var, const char* name) const {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        if (nc_inq_att(id_, var, name, &type, &length) != NC_NOERR || length != 1 || type == NC_CHAR)
            return std::nullopt;
        double value = 0;
        nc_get_att_double(id_, var, name, &value);
        return value;
    }

private:
    int id_ = -1;
};

// "milliseconds since 2010-03-18 13:05:09", as write_netcdf writes it.
std::optional<std::int64_t> start_of_units(std::string_view units) {
    // Exactly the prefix and 19 characters, with a space rather than a T at position 10 of the
    // date, the form utc_text writes; gives the reference time in UTC seconds.
    constexpr std::string_view since = "milliseconds since ";
    if (units.substr(0, since.size()) != since || units.size() != since.size() + 19) return std::nullopt;
    const auto fields = read_date_time(units.substr(since.size()), true);
    if (!fields || units[since.size() + 10] != ' ') return std::nullopt;
    return utc_seconds(*fields);
}

// The nine-channel meter's columns in the instrument's order, from the
// device file's column lines ("a676\t..." or "c715\t...") among its lines.
void set_instrument_columns(HYP_Data& d) {
    // Scans the header lines from index 9 on for lines that start with a or c followed by a digit;
    // each adds its wavelength to that tube's list and its kind, 1 for a and 0 for c, to
    // column_kinds, in the file's order.
    std::vector<double> a_lines, c_lines;
    d.column_kinds.clear();
    for (std::size_t i = 9; i < d.header_lines.size(); ++i) {
        const std::string& line = d.header_lines[i];
        if (line.size() < 2 || (line[0] != 'a' && line[0] != 'c') ||
            !std::isdigit(static_cast<unsigned char>(line[1])))
            continue;
        // strtod reads the number after the letter and stops at the tab, e.g. "a676\t..." gives
        // 676.
        const double wavelength = std::strtod(line.c_str() + 1, nullptr);
        (line[0] == 'a' ? a_lines : c_lines).push_back(wavelength);
        d.column_kinds.push_back(line[0] == 'a' ? 1 : 0);
    }
    // Ranks file positions by wavelength, keeping file order among equal wavelengths: wavelengths
    // 715, 412, 532 give the order 1, 2, 0.
    const auto order = [](const std::vector<double>& wavelengths) {
        std::vector<int> at(wavelengths.size());
        std::iota(at.begin(), at.end(), 0);
        std::stable_sort(at.begin(), at.end(), [&](int l, int r) {
            return wavelengths[static_cast<std::size_t>(l)] < wavelengths[static_cast<std::size_t>(r)];
        });
        return at;
    };
    // The lines must match the channel counts exactly for their order to be trusted.
    if (a_lines.size() != d.a_wl.size() || c_lines.size() != d.c_wl.size()) {
        // Without them the columns go c then a in ascending channels.
        d.column_kinds.assign(d.c_wl.size(), 0);
        d.column_kinds.insert(d.column_kinds.end(), d.a_wl.size(), 1);
        // Identity orders: ascending channel k is the kth column of its tube in the file.
        d.a_order.resize(d.a_wl.size());
        d.c_order.resize(d.c_wl.size());
        std::iota(d.a_order.begin(), d.a_order.end(), 0);
        std::iota(d.c_order.begin(), d.c_order.end(), 0);
        return;
    }
    // Each order lists, for the channels in ascending wavelength, which column of the file holds
    // them.
    const std::vector<int> a_order = order(a_lines), c_order = order(c_lines);
    d.a_order.assign(a_order.begin(), a_order.end());
    d.c_order.assign(c_order.begin(), c_order.end());
}

}  // namespace

bool is_netcdf_file(const std::string& path) {
    // The library reads only files it can seek in; looking at the first bytes
    // of a pipe would also take them from the text reader that follows.
    std::error_code error;
    // A missing path, a directory or a pipe gives false without throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, sizeof magic)) return false;
    const std::string_view start(magic, sizeof magic);
    // netCDF-4 files begin with the HDF5 signature and classic files with "CDF" and a version
    // byte.
    return start == "\x89HDF" || start.substr(0, 3) == "CDF";
}

void read_netcdf(const std::string& path, HYP_Data& d) {
    const open_file nc(path);
    const auto a_var = nc.variable("a"), c_var = nc.variable("c");
    const auto a_wl_var = nc.variable("wavelength_a"), c_wl_var = nc.variable("wavelength_c");
    const auto meter_var = nc.variable("meter_time"), time_var = nc.variable("time");
    // All six variables must exist; the error text names five, but a missing time is refused the
    // same way.
    if (!a_var || !c_var || !a_wl_var || !c_wl_var || !meter_var || !time_var) throw failure(not_ours_text);
    const std::size_t n_a = nc.length(*a_wl_var, 0), n_c = nc.length(*c_wl_var, 0);
    const std::size_t count = nc.length(*meter_var, 0);
    // Both tubes need at least one channel, and a and c must each be records by channels with as
    // many records as meter_time.
    if (n_a == 0 || n_c == 0 || nc.length(*a_var, 1) != n_a || nc.length(*c_var, 1) != n_c ||
        nc.length(*a_var, 0) != count || nc.length(*c_var, 0) != count)
        throw failure(not_ours_text);

    // Missing attributes read as empty text, which makes the file processed and of no meter model.
    const std::string instrument = nc.text(NC_GLOBAL, "instrument").value_or("");
    const std::string level = nc.text(NC_GLOBAL, "processing_level").value_or("");
    // Only this exact text, the writer's level for records with no correction, marks calibrated
    // data; any other level, or none, makes the set processed.
    const bool calibrated = level == "calibrated with the device file; no further correction";
    const bool nine_channel = instrument.find("(FLT)") != std::string::npos;

    const std::vector<double> a_wl = nc.values(*a_wl_var, n_a), c_wl = nc.values(*c_wl_var, n_c);
    const std::vector<double> a = nc.values(*a_var, count * n_a), c = nc.values(*c_var, count * n_c);
    const std::vector<double> meter = nc.values(*meter_var, count), time = nc.values(*time_var, count);

    d.a_wl.assign(a_wl.begin(), a_wl.end());
    d.c_wl.assign(c_wl.begin(), c_wl.end());
    d.num_wl = static_cast<int>(n_a);
    // A missing serial number gives 0; strtol stops at the first character that is not a digit.
    d.serial = std::strtol(nc.text(NC_GLOBAL, "instrument_serial_number").value_or("0").c_str(), nullptr, 10);
    d.factory_temp = nc.number(NC_GLOBAL, "factory_calibration_temperature").value_or(0.0);
    d.header_lines.clear();
    // Split at newlines; text after the last newline is dropped, which loses nothing because the
    // writer ends every line with one.
    if (const auto lines = nc.text(NC_GLOBAL, "device_file_lines")) {
        std::size_t from = 0;
        for (std::size_t end; (end = lines->find('\n', from)) != std::string::npos; from = end + 1)
            d.header_lines.push_back(lines->substr(from, end - from));
    }
    // Processed data take the processed kind whatever the meter; calibrated data are the
    // nine-channel kind when the instrument text contains "(FLT)", else the continuous-spectrum
    // kind.
    d.kind = !calibrated ? HYP_Data::processed_kind : nine_channel ? HYP_Data::flt_kind : HYP_Data::hyp_kind;
    d.is_processed = !calibrated;
    if (d.kind == HYP_Data::flt_kind) {
        set_instrument_columns(d);
    } else {
        // Processed and continuous-spectrum data keep all c columns, then all a columns.
        d.column_kinds.assign(n_c, 0);
        d.column_kinds.insert(d.column_kinds.end(), n_a, 1);
    }

    hyp_data record;
    // Each record keeps the meter's milliseconds as its time, not the time coordinate.
    for (std::size_t r = 0; r < count; ++r) {
        record.time = meter[r];
        // Record r's a values are entries r * n_a up to (r + 1) * n_a of the flat array: with 81
        // channels, record 2 takes entries 162 to 242.
        record.a.assign(a.begin() + static_cast<std::ptrdiff_t>(r * n_a), a.begin() + static_cast<std::ptrdiff_t>((r + 1) * n_a));
        record.c.assign(c.begin() + static_cast<std::ptrdiff_t>(r * n_c), c.begin() + static_cast<std::ptrdiff_t>((r + 1) * n_c));
        d.records.push_back(record);
    }
    // The merged CTD of a processed file, as the processed text file's
    // columns give it back.
    const auto temp = nc.variable("temperature"), saln = nc.variable("salinity"), pres = nc.variable("pressure");
    // A CTD variable that is missing gives zeros for every record.
    const std::vector<double> temps = temp ? nc.values(*temp, count) : std::vector<double>(count, 0.0);
    const std::vector<double> salns = saln ? nc.values(*saln, count) : std::vector<double>(count, 0.0);
    const std::vector<double> press = pres ? nc.values(*pres, count) : std::vector<double>(count, 0.0);
    for (std::size_t r = 0; r < count; ++r) {
        // The same row, with pressure, salinity and temperature and a zero first field, goes into
        // both the onboard and the CTD rows, one per record.
        const CTD_Data::ctd_struct row{0.0, press[r], salns[r], temps[r]};
        d.onboard_per_line.rows.push_back(row);
        d.ctd_per_line.rows.push_back(row);
    }
    const auto internal = nc.variable("internal_temperature"), external = nc.variable("external_temperature");
    if (internal || external) {
        // A temperature the file does not carry reads as not-a-number for every record.
        const std::vector<double> nan(count, std::numeric_limits<double>::quiet_NaN());
        const std::vector<double> inside = internal ? nc.values(*internal, count) : nan;
        const std::vector<double> outside = external ? nc.values(*external, count) : nan;
        for (std::size_t r = 0; r < count; ++r) {
            decoder_check check;
            check.internal_temp = static_cast<float>(inside[r]);
            check.external_temp = static_cast<float>(outside[r]);
            d.record_checks.push_back(check);
        }
        // The water temperature the meter measured is the onboard source's,
        // as in a data file with the meter's temperature columns; only when
        // every record has it.
        if (!temp && external && count > 0 && std::all_of(outside.begin(), outside.end(), [](double t) { return std::isfinite(t); })) {
            // The meter's water temperature replaces the zero temperature of the onboard rows and
            // marks the set as having onboard temperatures.
            for (std::size_t r = 0; r < count; ++r) d.onboard_per_line.rows[r].temp = outside[r];
            d.onboard_temperatures = true;
        }
    }
    // meter[0] - time[0] is the meter's milliseconds at the reference time: a first record at
    // meter 5000 ms and time 1200 ms gives 3800 ms.
    if (const auto units = nc.text(*time_var, "units"); units && count > 0)
        if (const auto start = start_of_units(*units)) d.start = meter_clock_start{*start, meter[0] - time[0]};

    // Only calibrated records get temperature and salinity coefficients; processed values are not
    // corrected again.
    if (calibrated) d.assign_ts_coefficients();
    // The data set remembers this file, which the writer's history and level texts then name.
    d.data_file = path;
    d.set_scat_ref(715);
}

void load_data_file(HYP_Data& data, const std::string& path) {
    if (is_netcdf_file(path))
        read_netcdf(path, data);
    else
        data.load_file(path, false);
}

}  // namespace brinmar
