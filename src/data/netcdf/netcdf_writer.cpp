#include "data/netcdf/netcdf_writer.h"

#include <netcdf.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr const char* open_failed_text = "Unable to open file for saving.  Is this file opened in another program?";
constexpr const char* coefficients_source =
    "Sullivan, Twardowski, Zaneveld, Moore, Barnard, Donaghay and Rhoades (2006), Hyperspectral temperature and salt "
    "dependencies of absorption by water and heavy water in the 400-750 nm spectral range, Applied Optics 45(21), "
    "5294-5309, doi:10.1364/AO.45.005294";

// Records per chunk: a chunk of a and of c is then about 700 KB for the
// continuous-spectrum meter's 83 channels, large enough for deflate to find
// the repeats of slowly changing spectra, small enough that a reader of a few
// minutes does not inflate the whole day.
constexpr std::size_t chunk_records = 1024;

std::string number(double value) { return general_text(value, 6); }

std::string iso_utc(std::time_t t) {
    std::string text = utc_text(static_cast<std::int64_t>(t));
    text[10] = 'T';
    return text + "Z";
}

// The open file; closed, and removed when unfinished, however writing ends.
class nc_file {
public:
    explicit nc_file(const std::string& path) : path_(path) {
        if (path.empty() || path.find('\0') != std::string::npos) throw failure(open_failed_text);
        if (nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_) != NC_NOERR) throw failure(open_failed_text);
        open_ = true;
    }
    ~nc_file() {
        if (!open_) return;
        nc_close(id_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    nc_file(const nc_file&) = delete;
    nc_file& operator=(const nc_file&) = delete;

    void check(int status) const {
        if (status != NC_NOERR)
            throw failure("Unable to write the NetCDF file " + path_ + ": " + nc_strerror(status));
    }
    int id() const { return id_; }

    void text(int var, const char* name, const std::string& value) const {
        check(nc_put_att_text(id_, var, name, value.size(), value.c_str()));
    }
    void value(int var, const char* name, double v) const { check(nc_put_att_double(id_, var, name, NC_DOUBLE, 1, &v)); }

    int dimension(const char* name, std::size_t length) const {
        int dim = -1;
        check(nc_def_dim(id_, name, length, &dim));
        return dim;
    }

    // A double variable over `dims`, compressed and chunked by time (the
    // first dimension, when it is time).
    int variable(const char* name, std::vector<int> dims, std::vector<std::size_t> chunks, int deflate_level,
                 bool shuffle) const {
        int var = -1;
        check(nc_def_var(id_, name, NC_DOUBLE, static_cast<int>(dims.size()), dims.data(), &var));
        check(nc_def_var_chunking(id_, var, NC_CHUNKED, chunks.data()));
        // Shuffling the bytes of the doubles puts their slowly changing
        // exponents side by side, which is what deflate can shrink.
        if (deflate_level > 0) check(nc_def_var_deflate(id_, var, shuffle ? 1 : 0, 1, deflate_level));
        return var;
    }

    void finish() {
        const int status = nc_close(id_);
        open_ = false;
        if (status != NC_NOERR) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
            throw failure("Unable to write the NetCDF file " + path_ + ": " + nc_strerror(status));
        }
    }

private:
    std::string path_;
    int id_ = -1;
    bool open_ = false;
};

// A variable of one value per record, beside a and c.
struct record_series {
    std::string name, standard_name, long_name, units, comment;
    std::function<double(std::size_t record)> value;
};

std::string model_name(const HYP_Data& data) {
    if (data.kind == HYP_Data::hyp_kind) return "continuous-spectrum model (HYP)";
    if (data.kind == HYP_Data::flt_kind) return "nine-channel model (FLT)";
    return {};
}

std::string temperature_text(const HYP_Data& d) {
    if (!d.do_temp) return "not applied";
    const std::string relative = " against the factory calibration temperature " + number(d.factory_temp) +
                                 " degrees C; coefficients of Sullivan et al. (2006)";
    switch (d.temp_source) {
        case 1: return "applied: constant temperature " + number(d.const_temp) + " degrees C" + relative;
        case 2: return "applied: temperature of the merged CTD file " + d.ctd_file.file_name + relative;
        case 3: return "applied: temperature of the meter's own sensor" + relative;
        case 4: return "applied: fitted temperature" + relative;
        default: return "applied: temperature source " + std::to_string(d.temp_source) + relative;
    }
}

std::string salinity_text(const HYP_Data& d) {
    if (!d.do_saln) return "not applied";
    const std::string relative = "; coefficients of Sullivan et al. (2006)";
    switch (d.saln_source) {
        case 1: return "applied: constant salinity " + number(d.const_saln) + " psu" + relative;
        case 2: return "applied: salinity of the merged CTD file " + d.ctd_file.file_name + relative;
        default: return "applied: salinity source " + std::to_string(d.saln_source) + relative;
    }
}

std::string water_text(const HYP_Data& d) {
    if (!d.do_water) return "not applied";
    return "subtracted: " + d.water_file + ", water calibration temperature " + number(d.water_temp) + " degrees C";
}

std::string scattering_text(const HYP_Data& d) {
    if (!d.do_scat || d.scat_method == 0) return "not applied";
    const std::string reference = "reference wavelength " + number(d.scat_ref_wl_a) + " nm (a), " +
                                  number(d.scat_ref_wl_c) + " nm (c)";
    std::string text;
    switch (d.scat_method) {
        case 1: text = "baseline: a at the reference wavelength subtracted from every a channel; " + reference; break;
        case 2:
            text = "proportional: a at the reference wavelength, scaled by each channel's b = c - a against b at the "
                   "reference, subtracted from a; " +
                   reference;
            break;
        case 3: text = "percentage of b: 14 % of b = c - a subtracted from a"; break;
        default: text = "method " + std::to_string(d.scat_method) + "; " + reference; break;
    }
    if (d.scat_skip_negative) text += "; not applied where it would give a negative value";
    return text;
}

// The corrections a corrected file carries, in the order they are applied.
std::vector<std::string> corrections_applied(const HYP_Data& d) {
    std::vector<std::string> applied;
    if (d.do_temp) applied.push_back("temperature");
    if (d.do_saln) applied.push_back("salinity");
    if (d.do_water) applied.push_back("water blank");
    if (d.do_scat && d.scat_method != 0) applied.push_back("scattering");
    return applied;
}

std::string joined(const std::vector<std::string>& parts, const std::string& last_separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? last_separator : ", ";
        text += parts[i];
    }
    return text;
}

std::string processing_level(const HYP_Data& d, bool corrected) {
    if (d.is_processed) return "corrected when the source file was processed; see the header of " + d.data_file;
    const std::vector<std::string> applied = corrected ? corrections_applied(d) : std::vector<std::string>{};
    if (applied.empty()) return "calibrated with the device file; no further correction";
    return "calibrated with the device file, corrected for " + joined(applied, " and ");
}

std::string history(const HYP_Data& d, const netcdf_options& o) {
    std::string steps;
    if (!o.raw_capture.empty())
        steps = "decoded " + o.raw_capture + (o.device_file.empty() ? "" : " with " + o.device_file);
    else if (!d.data_file.empty())
        steps = "read " + d.data_file;
    if (o.corrected && !d.is_processed) {
        if (d.ctd_merged) steps += (steps.empty() ? "" : "; ") + std::string("merged the CTD file ") +
                                   d.ctd_file.file_name + " by nearest time";
        const std::vector<std::string> applied = corrections_applied(d);
        if (!applied.empty()) steps += (steps.empty() ? "" : "; ") + std::string("corrected for ") + joined(applied, " and ");
    }
    steps += (steps.empty() ? "" : "; ") + std::string("written as NetCDF");
    return iso_utc(o.created) + " Brinmar " BRINMAR_VERSION ": " + steps;
}

void write_global_attributes(const nc_file& f, const HYP_Data& d, const netcdf_options& o, bool with_ctd) {
    const std::string model = model_name(d);
    const std::string instrument =
        "spectral absorption and attenuation meter" + (model.empty() ? std::string() : ", " + model);
    f.text(NC_GLOBAL, "Conventions", "CF-1.8");
    f.text(NC_GLOBAL, "title", "Absorption (a) and beam attenuation (c) spectra of a spectral absorption and "
                               "attenuation meter");
    f.text(NC_GLOBAL, "source", instrument + ", serial number " + std::to_string(d.serial));
    f.text(NC_GLOBAL, "instrument", instrument);
    f.text(NC_GLOBAL, "instrument_serial_number", std::to_string(d.serial));
    if (!o.device_file.empty()) f.text(NC_GLOBAL, "device_file", o.device_file);
    if ((d.kind == HYP_Data::hyp_kind || d.kind == HYP_Data::flt_kind) && !d.header_lines.empty()) {
        std::string lines;
        for (const std::string& line : d.header_lines) lines += line + "\n";
        f.text(NC_GLOBAL, "device_file_lines", lines);
    }
    if (!o.raw_capture.empty()) f.text(NC_GLOBAL, "raw_capture", o.raw_capture);
    if (!d.data_file.empty()) f.text(NC_GLOBAL, "source_file", d.data_file);
    if (with_ctd) f.text(NC_GLOBAL, "ctd_file", d.ctd_file.file_name);
    // The device file gives it to a tenth of a degree; the float it was kept
    // in would show as 20.6000003814697.
    const std::string factory = number(d.factory_temp);
    double factory_temp = d.factory_temp;
    std::from_chars(factory.data(), factory.data() + factory.size(), factory_temp);
    f.value(NC_GLOBAL, "factory_calibration_temperature", factory_temp);
    if (o.corrected && !d.is_processed) {
        f.text(NC_GLOBAL, "temperature_correction", temperature_text(d));
        f.text(NC_GLOBAL, "salinity_correction", salinity_text(d));
        f.text(NC_GLOBAL, "water_blank_correction", water_text(d));
        f.text(NC_GLOBAL, "scattering_correction", scattering_text(d));
    }
    f.text(NC_GLOBAL, "temperature_salinity_coefficients", "Sullivan et al. (2006), doi:10.1364/AO.45.005294");
    f.text(NC_GLOBAL, "references", coefficients_source);
    f.text(NC_GLOBAL, "processing_level", processing_level(d, o.corrected));
    f.text(NC_GLOBAL, "history", history(d, o));
    f.text(NC_GLOBAL, "date_created", iso_utc(o.created));
}

}  // namespace

void write_netcdf(const HYP_Data& d, const std::string& path, const netcdf_options& o) {
    if (d.a_wl.empty() || d.c_wl.empty())
        throw failure("There is nothing to save: the data set has no wavelengths.  Open a data file or acquire first.");
    const bool with_ctd = o.corrected && d.ctd_merged;
    const std::size_t n_a = d.a_wl.size();
    const std::size_t n_c = d.c_wl.size();
    const std::size_t count = d.records.size();
    // Refused before the file is created, as the text writers refuse.
    for (std::size_t l = 0; l < count; ++l) {
        if (d.records[l].a.size() < n_a || d.records[l].c.size() < n_c)
            throw failure("Line " + std::to_string(l) + " has fewer values than there are wavelengths.");
        if (with_ctd && l >= d.ctd_per_line.rows.size()) throw failure("No CTD values for line " + std::to_string(l) + ".");
    }
    const double first_time = count > 0 ? d.records.front().time : 0.0;

    nc_file f(path);
    const int nc = f.id();
    int old_fill = 0;
    // Every value is written; filling first would write the file twice.
    f.check(nc_set_fill(nc, NC_NOFILL, &old_fill));

    const int time_dim = f.dimension("time", NC_UNLIMITED);
    const int a_dim = f.dimension("wavelength_a", n_a);
    const int c_dim = f.dimension("wavelength_c", n_c);
    const int level = std::clamp(o.deflate_level, 0, 9);

    const int time_var = f.variable("time", {time_dim}, {chunk_records}, level, o.shuffle);
    f.text(time_var, "standard_name", "time");
    f.text(time_var, "long_name", "time");
    f.text(time_var, "axis", "T");
    if (o.start) {
        f.text(time_var, "units", "milliseconds since " + utc_text(o.start->utc_seconds));
        f.text(time_var, "calendar", "standard");
        f.text(time_var, "comment", "The first record is at the start of the acquisition, " + o.start->source +
                                        "; later records follow by the meter's own clock (meter_time).");
    } else {
        f.text(time_var, "units", "ms");
        f.text(time_var, "comment",
               "Milliseconds since the meter was switched on: the date and time of the acquisition's start are not "
               "known (name the data file as Brinmar does, or give a start time).");
    }
    const int meter_var = f.variable("meter_time", {time_dim}, {chunk_records}, level, o.shuffle);
    f.text(meter_var, "long_name", "time stamp of the meter, milliseconds since it was switched on");
    f.text(meter_var, "units", "ms");

    const auto wavelength = [&](const char* name, int dim, const char* tube) {
        int var = -1;
        f.check(nc_def_var(nc, name, NC_DOUBLE, 1, &dim, &var));
        f.text(var, "standard_name", "radiation_wavelength");
        f.text(var, "long_name", std::string("wavelength of the ") + tube + " channels");
        f.text(var, "units", "nm");
        return var;
    };
    const int a_wl_var = wavelength("wavelength_a", a_dim, "absorption (a)");
    const int c_wl_var = wavelength("wavelength_c", c_dim, "attenuation (c)");

    const char* const stage = o.corrected && !corrections_applied(d).empty() ? "corrected" : "calibrated";
    const int a_var = f.variable("a", {time_dim, a_dim}, {chunk_records, n_a}, level, o.shuffle);
    f.text(a_var, "long_name", std::string("absorption coefficient, ") + stage);
    f.text(a_var, "units", "m-1");
    f.text(a_var, "comment", "Absorption of everything in the water but the water itself: the meter is calibrated "
                             "against pure water.");
    const int c_var = f.variable("c", {time_dim, c_dim}, {chunk_records, n_c}, level, o.shuffle);
    f.text(c_var, "long_name", std::string("beam attenuation coefficient, ") + stage);
    f.text(c_var, "units", "m-1");
    f.text(c_var, "comment", "Attenuation by everything in the water but the water itself: the meter is calibrated "
                             "against pure water.");

    // One value per record besides a and c: the merged CTD's. Further
    // per-record results of the data set (such as a residual temperature
    // difference) join this list.
    std::vector<record_series> series;
    if (with_ctd) {
        const auto& rows = d.ctd_per_line.rows;
        const char* const nearest = "The CTD sample nearest in time to the record.";
        series.push_back({"temperature", "sea_water_temperature", "temperature of the merged CTD", "degree_Celsius",
                          nearest, [&rows](std::size_t l) { return rows[l].temp; }});
        series.push_back({"salinity", "sea_water_practical_salinity", "practical salinity of the merged CTD", "1",
                          nearest, [&rows](std::size_t l) { return rows[l].saln; }});
        series.push_back({"pressure", "sea_water_pressure", "pressure of the merged CTD", "dbar", nearest,
                          [&rows](std::size_t l) { return rows[l].pres; }});
    }
    std::vector<int> series_vars;
    for (const record_series& one : series) {
        const int var = f.variable(one.name.c_str(), {time_dim}, {chunk_records}, level, o.shuffle);
        if (!one.standard_name.empty()) f.text(var, "standard_name", one.standard_name);
        f.text(var, "long_name", one.long_name);
        f.text(var, "units", one.units);
        if (!one.comment.empty()) f.text(var, "comment", one.comment);
        series_vars.push_back(var);
    }
    write_global_attributes(f, d, o, with_ctd);
    f.check(nc_enddef(nc));

    const std::vector<double> a_wl(d.a_wl.begin(), d.a_wl.end());
    const std::vector<double> c_wl(d.c_wl.begin(), d.c_wl.end());
    f.check(nc_put_var_double(nc, a_wl_var, a_wl.data()));
    f.check(nc_put_var_double(nc, c_wl_var, c_wl.data()));

    // Written a chunk at a time, so that each chunk is compressed once.
    std::vector<double> times, meter_times, a, c;
    std::vector<std::vector<double>> series_values(series.size());
    hyp_data corrected;
    for (std::size_t first = 0; first < count; first += chunk_records) {
        const std::size_t n = std::min(chunk_records, count - first);
        times.clear();
        meter_times.clear();
        a.clear();
        c.clear();
        for (auto& column : series_values) column.clear();
        for (std::size_t l = first; l < first + n; ++l) {
            record_view values = d.records[l];
            if (o.corrected) {
                corrected = d.correct_one_line(static_cast<int>(l));
                values = view_of(corrected);
            }
            const double t = d.records[l].time;
            meter_times.push_back(t);
            times.push_back(o.start ? t - first_time : t);
            a.insert(a.end(), values.a.begin(), values.a.begin() + static_cast<std::ptrdiff_t>(n_a));
            c.insert(c.end(), values.c.begin(), values.c.begin() + static_cast<std::ptrdiff_t>(n_c));
            for (std::size_t k = 0; k < series.size(); ++k) series_values[k].push_back(series[k].value(l));
        }
        const std::size_t start[2] = {first, 0};
        const std::size_t a_count[2] = {n, n_a};
        const std::size_t c_count[2] = {n, n_c};
        f.check(nc_put_vara_double(nc, time_var, start, a_count, times.data()));
        f.check(nc_put_vara_double(nc, meter_var, start, a_count, meter_times.data()));
        f.check(nc_put_vara_double(nc, a_var, start, a_count, a.data()));
        f.check(nc_put_vara_double(nc, c_var, start, c_count, c.data()));
        for (std::size_t k = 0; k < series.size(); ++k)
            f.check(nc_put_vara_double(nc, series_vars[k], start, a_count, series_values[k].data()));
        if (d.helper) d.helper->progress("Writing line " + std::to_string(first + n - 1));
    }
    f.finish();
    if (d.helper) d.helper->progress("Finished writing output to " + path);
}

}  // namespace brinmar
