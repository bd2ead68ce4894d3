/*
 * Writes an HYP_Data set as a CF and ACDD NetCDF-4 file in two stages. First the netCDF library
 * defines the dimensions, the variables (time, meter time, wavelengths, a and c, and as the
 * options ask the merged CTD, the residual, the meter's temperatures, raw counts, quality flags or
 * bin spreads and counts) and the global attributes, writes the wavelengths and closes the file.
 * Then netcdf_row_writer appends the rows a chunk at a time, in the order the columns were
 * registered. nc_file and file_remover remove the file whenever writing does not finish, and a
 * refused write becomes write_refusal with the system's reason; the data are checked before the
 * file is created.
 */
#include "data/netcdf/netcdf_writer.h"
// SPDX-License-Identifier: GPL-3.0-or-later

#include <hdf5.h>
#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "data/netcdf/row_writer.h"
#include "data/output_file.h"
#include "data/utc_time.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr const char* open_failed_text = "Unable to open file for saving.  Is this file opened in another program?";
constexpr const char* coefficients_source =
    "Sullivan, Twardowski, Zaneveld, Moore, Barnard, Donaghay and Rhoades (2006), Hyperspectral temperature and salt "
    "dependencies of absorption by water and heavy water in the 400-750 nm spectral range, Applied Optics 45(21), "
    "5294-5309, doi:10.1364/AO.45.005294";


// Six significant digits, the form every number in the attribute texts takes.
std::string number(double value) { return general_text(value, 6); }

std::string iso_utc(std::time_t t) { return iso_utc_text(static_cast<std::int64_t>(t)); }

// Removes the file at `path` unless kept: a file the writer did not finish
// never stays under its name.
class file_remover {
public:
    // Guards the second stage, after nc_file has closed the file and handed it to the row writer;
    // the path must name the file being written.
    explicit file_remover(std::string path) : path_(std::move(path)) {}
    ~file_remover() {
        if (kept_) return;
        std::error_code ignored;
        // Emptied before removal so that its space comes back even while something still holds the
        // file open; errors are ignored because this runs in a destructor.
        std::filesystem::resize_file(path_, 0, ignored);
        std::filesystem::remove(path_, ignored);
    }
    file_remover(const file_remover&) = delete;
    file_remover& operator=(const file_remover&) = delete;
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The open file; closed, and removed when unfinished, however writing ends.
class nc_file {
public:
    explicit nc_file(const std::string& path) : path_(path) {
        // HDF5 left with a write the system refused (a full disk) crashes
        // when such a file is closed or aborted, and when it closes its
        // files at exit: that file is emptied and left open to the end of
        // the process, and HDF5 does not close at exit.
        static const bool hdf5_exit_hook_off = [] { return H5dont_atexit() >= 0; }();
        (void)hdf5_exit_hook_off;
        // errno is cleared so that a value left by earlier calls is not taken for the reason
        // nc_create failed.
        errno = 0;
        // An empty path or one with an embedded NUL cannot be handed to the library whole.
        if (path.empty() || path.find('\0') != std::string::npos) throw failure(open_failed_text);
        // NC_CLOBBER replaces any file already at the path.
        if (nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_) != NC_NOERR) {
            // Created and refused its first bytes: nothing is open to close.
            if (errno == ENOSPC || errno == EDQUOT || errno == EIO) throw write_refusal(open_failed_text, errno);
            throw failure(open_failed_text);
        }
        // From here the destructor closes and removes the file unless finish ran first.
        open_ = true;
    }
    ~nc_file() {
        if (!open_) return;
        // After a refused write the library's close is skipped, as the constructor's comment
        // explains, and the file is only emptied and removed; otherwise it is closed and then
        // removed, since a file still open was never finished.
        if (!refused_) nc_close(id_);
        discard();
    }
    nc_file(const nc_file&) = delete;
    nc_file& operator=(const nc_file&) = delete;

    // Every library status passes through here, so an error anywhere throws and leaves cleanup to
    // the destructor.
    void check(int status) const {
        if (status != NC_NOERR) refuse(status);
    }
    int id() const { return id_; }

    void text(int var, const char* name, const std::string& value) const {
        check(nc_put_att_text(id_, var, name, value.size(), value.c_str()));
    }
    // A single double attribute of type NC_DOUBLE.
    void value(int var, const char* name, double v) const { check(nc_put_att_double(id_, var, name, NC_DOUBLE, 1, &v)); }

    // _FillValue of the variable's type: not-a-number for reals (what a
    // value that could not be had already is), the library's default for
    // integers. Every value is written all the same.
    void fill(int var, nc_type type) const {
        if (type == NC_DOUBLE) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            check(nc_put_att_double(id_, var, "_FillValue", NC_DOUBLE, 1, &nan));
        } else if (type == NC_FLOAT) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            check(nc_put_att_float(id_, var, "_FillValue", NC_FLOAT, 1, &nan));
        } else if (type == NC_INT) {
            // The library's own default fill for integers, stated explicitly so readers see it.
            const int value = NC_FILL_INT;
            check(nc_put_att_int(id_, var, "_FillValue", NC_INT, 1, &value));
        } else if (type == NC_BYTE) {
            const signed char value = NC_FILL_BYTE;
            check(nc_put_att_schar(id_, var, "_FillValue", NC_BYTE, 1, &value));
        }
    }

    int dimension(const char* name, std::size_t length) const {
        int dim = -1;
        check(nc_def_dim(id_, name, length, &dim));
        return dim;
    }

    // A variable over `dims`, compressed and chunked by time (the first
    // dimension, when it is time).
    int variable(const char* name, nc_type type, std::vector<int> dims, std::vector<std::size_t> chunks,
                 int deflate_level, bool shuffle) const {
        int var = -1;
        // The chunk list must hold one size per dimension, which the callers build.
        check(nc_def_var(id_, name, type, static_cast<int>(dims.size()), dims.data(), &var));
        check(nc_def_var_chunking(id_, var, NC_CHUNKED, chunks.data()));
        // Shuffling the bytes of the doubles puts their slowly changing
        // exponents side by side, which is what deflate can shrink.
        if (deflate_level > 0) check(nc_def_var_deflate(id_, var, shuffle ? 1 : 0, 1, deflate_level));
        return var;
    }

    // open_ goes false before the status is checked, so the destructor does nothing more; a failed
    // close still removes the file through discard_after before the error is thrown.
    void finish() {
        const int status = nc_close(id_);
        open_ = false;
        if (status != NC_NOERR) {
            discard_after(status);
        }
    }

private:
    // The system's reason when the library failed on a refused write (HDF5
    // itself only says "HDF error"), else the library's.
    [[noreturn]] void refuse(int status) const {
        // errno is copied at once, before any other call can change it.
        const int error = errno;
        // Recorded so that the destructor does not call into the library again after a refused
        // write.
        refused_ = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
        // e.g. a full disk gives the system's message for ENOSPC rather than the library's general
        // HDF error.
        if (refused_) throw write_refusal("Unable to write the NetCDF file " + path_ + ": " + std::strerror(error), error);
        throw failure("Unable to write the NetCDF file " + path_ + ": " + nc_strerror(status));
    }
    [[noreturn]] void discard_after(int status) const {
        try {
            // refuse always throws; the catch removes the file and then rethrows the same
            // exception.
            refuse(status);
        } catch (...) {
            discard();
            throw;
        }
    }
    // The space of an unfinished file goes back at once, though the library
    // may hold it open to the end.
    void discard() const {
        std::error_code ignored;
        std::filesystem::resize_file(path_, 0, ignored);
        std::filesystem::remove(path_, ignored);
    }

    std::string path_;
    int id_ = -1;
    bool open_ = false;
    // Mutable because refuse, which sets it, is const like the other members that write through
    // the id.
    mutable bool refused_ = false;
};

// Empty for processed or any other kind, so the instrument text then names no model.
std::string model_name(const HYP_Data& data) {
    if (data.kind == HYP_Data::hyp_kind) return "continuous-spectrum model (HYP)";
    if (data.kind == HYP_Data::flt_kind) return "nine-channel model (FLT)";
    return {};
}

std::string temperature_text(const HYP_Data& d) {
    if (!d.do_temp) return "not applied";
    const std::string relative = " against the factory calibration temperature " + number(d.factory_temp) +
                                 " degrees C; coefficients of Sullivan et al. (2006)";
    // Sources 1 to 4 have words; any other number is written as a bare source number.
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
    // Salinity has words only for sources 1 and 2; others are written by number.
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
    // The residual fit takes precedence over any scattering method chosen.
    if (d.do_residual)
        return "residual temperature and scattering fit (Slade et al. 2010) in place of a chosen method; see "
               "processing";
    // Method 0 counts as no scattering correction even when do_scat is set.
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
        // The fixed fraction here is the same 0.14 that write_correction_parameters writes.
        case 3: text = "percentage of b: 14 % of b = c - a subtracted from a"; break;
        case 4: text = "Rottgers et al. (2013) proportional; see processing"; break;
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
    // The residual fit replaces the scattering entry, never joins it.
    if (d.do_residual)
        applied.push_back("residual temperature and scattering");
    else if (d.do_scat && d.scat_method != 0)
        applied.push_back("scattering");
    return applied;
}

// Joins with commas and `last_separator` before the last part: {"temperature", "salinity", "water
// blank"} with " and " gives "temperature, salinity and water blank"; one part is returned as is,
// none gives empty.
std::string joined(const std::vector<std::string>& parts, const std::string& last_separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? last_separator : ", ";
        text += parts[i];
    }
    return text;
}

std::string processing_level(const HYP_Data& d, bool corrected) {
    // Processed input keeps the level of its own processing, pointing to the source file's header.
    if (d.is_processed) return "corrected when the source file was processed; see the header of " + d.data_file;
    const std::vector<std::string> applied = corrected ? corrections_applied(d) : std::vector<std::string>{};
    // The calibrated-only text is the exact one read_netcdf takes as calibrated, so changing it
    // changes how written files read back.
    std::string level = applied.empty() ? "calibrated with the device file; no further correction"
                                        : "calibrated with the device file, corrected for " + joined(applied, " and ");
    // Binning is noted only when corrections are being written, even for a level with no
    // correction listed.
    if (corrected && d.do_bin) level += "; binned";
    return level;
}

// One line: the creation time, the program and version, then the steps joined by semicolons,
// ending with the command when one is given.
std::string history(const HYP_Data& d, const netcdf_options& o) {
    std::string steps;
    if (!o.raw_capture.empty())
        steps = "decoded " + o.raw_capture + (o.device_file.empty() ? "" : " with " + o.device_file);
    else if (!d.data_file.empty())
        steps = "read " + d.data_file;
    // Merging and corrections are named only when this write applies them, not for data already
    // processed.
    if (o.corrected && !d.is_processed) {
        if (d.ctd_merged) steps += (steps.empty() ? "" : "; ") + std::string("merged the CTD file ") +
                                   d.ctd_file.file_name + " by nearest time";
        const std::vector<std::string> applied = corrections_applied(d);
        if (!applied.empty()) steps += (steps.empty() ? "" : "; ") + std::string("corrected for ") + joined(applied, " and ");
    }
    steps += (steps.empty() ? "" : "; ") + std::string("written as NetCDF");
    if (!o.command_line.empty()) steps += " by the command: " + o.command_line;
    // BRINMAR_VERSION must expand to a string literal, joined to its neighbours at compile time.
    return iso_utc(o.created) + " Brinmar " BRINMAR_VERSION ": " + steps;
}

// The corrections' parameters as names and numbers a program can read; the
// words of temperature_correction and its kin say the same for a person.
void write_correction_parameters(const nc_file& f, const HYP_Data& d, bool with_ctd) {
    // Indexed by source number; entry 0 is not reached because an unapplied correction is written
    // as "none".
    static const char* const temperature_sources[] = {"none", "constant", "ctd", "meter", "fitted"};
    static const char* const salinity_sources[] = {"none", "constant", "ctd", "meter", "fitted"};
    // An unapplied correction gives "none", sources 1 to 4 their name, any other number "source
    // N".
    const auto source = [](const char* const (&names)[5], bool applied, int s) {
        return !applied ? std::string("none") : s >= 1 && s <= 4 ? std::string(names[s]) : "source " + std::to_string(s);
    };
    f.text(NC_GLOBAL, "correction_temperature", source(temperature_sources, d.do_temp, d.temp_source));
    if (d.do_temp && d.temp_source == 1) f.value(NC_GLOBAL, "correction_temperature_constant_degC", d.const_temp);
    f.text(NC_GLOBAL, "correction_salinity", source(salinity_sources, d.do_saln, d.saln_source));
    if (d.do_saln && d.saln_source == 1) f.value(NC_GLOBAL, "correction_salinity_constant_psu", d.const_saln);
    f.text(NC_GLOBAL, "correction_water_blank", d.do_water ? "subtracted" : "none");
    if (d.do_water) {
        f.text(NC_GLOBAL, "correction_water_blank_file", d.water_file);
        f.value(NC_GLOBAL, "correction_water_blank_temperature_degC", d.water_temp);
    }
    static const char* const methods[] = {"none", "baseline", "proportional", "fraction_of_b", "rottgers2013"};
    // The residual fit excludes the scattering parameters, as in scattering_text.
    const bool scattering = d.do_scat && d.scat_method != 0 && !d.do_residual;
    std::string method = "none";
    if (d.do_residual)
        method = "residual_temperature_fit";
    else if (scattering)
        method = d.scat_method >= 1 && d.scat_method <= 4 ? methods[d.scat_method] : "method " + std::to_string(d.scat_method);
    f.text(NC_GLOBAL, "correction_scattering", method);
    // Reference wavelengths are written for every scattering method except the fraction of b,
    // which uses none.
    if (scattering && d.scat_method != 3) {
        f.value(NC_GLOBAL, "correction_scattering_reference_wavelength_a_nm", d.scat_ref_wl_a);
        f.value(NC_GLOBAL, "correction_scattering_reference_wavelength_c_nm", d.scat_ref_wl_c);
    }
    // The same 14 % that scattering_text names.
    if (scattering && d.scat_method == 3) f.value(NC_GLOBAL, "correction_scattering_fraction_of_b", 0.14);
    if (scattering && d.scat_method == 4) {
        f.value(NC_GLOBAL, "correction_scattering_e_c", d.rottgers.acceptance);
        f.value(NC_GLOBAL, "correction_scattering_k", d.rottgers.coefficient);
        f.value(NC_GLOBAL, "correction_scattering_p", d.rottgers.exponent);
    }
    if (scattering) f.text(NC_GLOBAL, "correction_scattering_skip_negative", d.scat_skip_negative ? "true" : "false");
    if (d.do_residual) {
        f.value(NC_GLOBAL, "correction_residual_fit_from_nm", d.residual.fit_from_nm);
        f.value(NC_GLOBAL, "correction_residual_fit_to_nm", d.residual.fit_to_nm);
        f.value(NC_GLOBAL, "correction_residual_reference_nm", d.residual.reference_nm);
    }
    // The lag is written only when a CTD file was merged into the written rows.
    if (with_ctd) f.value(NC_GLOBAL, "correction_ctd_lag_ms", d.ctd_merged_lag_ms);
}

// ACDD-1.3's duration: "P1DT2H3M4S", whole seconds.
std::string iso_duration(std::int64_t seconds) {
    // Days appear only from one day up, hours, minutes and seconds always: 93784 s gives
    // P1DT2H3M4S and 59 s gives PT0H0M59S.
    std::string text = "P";
    if (seconds >= 86400) text += std::to_string(seconds / 86400) + "D";
    seconds %= 86400;
    text += "T" + std::to_string(seconds / 3600) + "H" + std::to_string(seconds / 60 % 60) + "M" +
            std::to_string(seconds % 60) + "S";
    return text;
}

void write_global_attributes(const nc_file& f, const HYP_Data& d, const netcdf_options& o, bool with_ctd,
                             const std::string& path) {
    const std::string model = model_name(d);
    const std::string instrument =
        "spectral absorption and attenuation meter" + (model.empty() ? std::string() : ", " + model);
    f.text(NC_GLOBAL, "Conventions", "CF-1.8, ACDD-1.3");
    f.text(NC_GLOBAL, "standard_name_vocabulary", "CF Standard Name Table v79");
    // True when the user's metadata sets this name.
    const auto given = [&o](const std::string& name) {
        for (const auto& [key, value] : o.metadata)
            if (key == name) return true;
        return false;
    };
    // Written only when the user sets no value; the user's value is written by the loop at the
    // end, so a name is never written twice.
    const auto fallback = [&](const char* name, const std::string& value) {
        if (!given(name)) f.text(NC_GLOBAL, name, value);
    };
    fallback("title", "Absorption (a) and beam attenuation (c) spectra of a spectral absorption and attenuation meter");
    fallback("summary", "Spectral absorption (a) and beam attenuation (c) coefficients of everything in the water but "
                        "the water itself, measured by a " + instrument + ", serial number " +
                        std::to_string(d.serial) + "; " + processing_level(d, o.corrected) + ".");
    // The id defaults to the output file's name without its extension.
    fallback("id", std::filesystem::path(path).stem().string());
    fallback("keywords", "absorption coefficient, beam attenuation coefficient, ocean optics, inherent optical "
                         "properties, hyperspectral");
    f.text(NC_GLOBAL, "source", instrument + ", serial number " + std::to_string(d.serial));
    f.text(NC_GLOBAL, "instrument", instrument);
    f.text(NC_GLOBAL, "instrument_serial_number", std::to_string(d.serial));
    if (!o.device_file.empty()) f.text(NC_GLOBAL, "device_file", o.device_file);
    // Device lines are kept only for instrument kinds, each followed by a newline, which is what
    // read_netcdf splits on.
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
    // from_chars re-reads the six-digit text, so 20.6000003814697 becomes 20.6; if it fails,
    // factory_temp keeps the float's value.
    std::from_chars(factory.data(), factory.data() + factory.size(), factory_temp);
    f.value(NC_GLOBAL, "factory_calibration_temperature", factory_temp);
    // The correction texts and the processing lines describe corrections this write applies, so
    // processed input gets neither.
    if (o.corrected && !d.is_processed) {
        f.text(NC_GLOBAL, "temperature_correction", temperature_text(d));
        f.text(NC_GLOBAL, "salinity_correction", salinity_text(d));
        f.text(NC_GLOBAL, "water_blank_correction", water_text(d));
        f.text(NC_GLOBAL, "scattering_correction", scattering_text(d));
    }
    if (o.corrected && !d.is_processed) {
        std::string processing;
        for (const std::string& line : d.processing_lines()) processing += line + "\n";
        if (!processing.empty()) f.text(NC_GLOBAL, "processing", processing);
    }
    f.text(NC_GLOBAL, "temperature_salinity_coefficients", "Sullivan et al. (2006), doi:10.1364/AO.45.005294");
    f.text(NC_GLOBAL, "references", coefficients_source);
    f.text(NC_GLOBAL, "processing_level", processing_level(d, o.corrected));
    // The parameters follow the same rule as the texts above.
    if (o.corrected && !d.is_processed) write_correction_parameters(f, d, with_ctd);
    f.text(NC_GLOBAL, "history", history(d, o));
    f.text(NC_GLOBAL, "date_created", iso_utc(o.created));
    // The user's metadata comes last; apart from position, every name is written as given.
    for (const auto& [name, value] : o.metadata) {
        if (name == "geospatial_lat" || name == "geospatial_lon") {
            // A position known only as one point: the box is that point.
            double degrees = 0;
            // degrees stays 0 when the text does not parse.
            std::from_chars(value.data(), value.data() + value.size(), degrees);
            f.value(NC_GLOBAL, (name + "_min").c_str(), degrees);
            f.value(NC_GLOBAL, (name + "_max").c_str(), degrees);
            f.text(NC_GLOBAL, (name + "_units").c_str(), name == "geospatial_lat" ? "degrees_north" : "degrees_east");
        } else {
            f.text(NC_GLOBAL, name.c_str(), value);
        }
    }
}

// time_coverage_*: the span of the records on the calendar, whole seconds
// that hold it.
void write_time_coverage(const nc_file& f, const netcdf_options& o, double first_ms, double last_ms) {
    // first_ms is floored and last_ms ceiled so the span holds every record: records from 1500 ms
    // to 62300 ms give start + 1 s to start + 63 s, a duration of PT0H1M2S.
    const auto start = o.start->utc_seconds + static_cast<std::int64_t>(std::floor(first_ms / 1000.0));
    const auto end = o.start->utc_seconds + static_cast<std::int64_t>(std::ceil(last_ms / 1000.0));
    f.text(NC_GLOBAL, "time_coverage_start", iso_utc(static_cast<std::time_t>(start)));
    f.text(NC_GLOBAL, "time_coverage_end", iso_utc(static_cast<std::time_t>(end)));
    f.text(NC_GLOBAL, "time_coverage_duration", iso_duration(end - start));
}

}  // namespace

// Builds the whole file or none: bad input is refused before creation, and any failure after
// creation removes what was written.
void write_netcdf(const HYP_Data& d, const std::string& path, const netcdf_options& o) {
    if (d.a_wl.empty() || d.c_wl.empty())
        throw failure("There is nothing to save: the data set has no wavelengths.  Open a data file or acquire first.");
    // The CTD columns go in only when corrections are written and a CTD file was merged.
    const bool with_ctd = o.corrected && d.ctd_merged;
    // What the processed text file adds to the values, in the same cases.
    const bool processing = o.corrected && !d.is_processed;
    const bool binned = processing && d.do_bin;
    const bool with_residual = processing && d.do_residual;
    // Flags are per record, so binned output never carries them.
    const bool with_flags = processing && d.do_flags && !binned;
    const char* const statistic = d.binning.statistic == bin_statistic::median ? "median" : "mean";
    const std::size_t n_a = d.a_wl.size();
    const std::size_t n_c = d.c_wl.size();
    const std::size_t count = d.records.size();
    // Refused before the file is created, as the text writers refuse.
    for (std::size_t l = 0; l < count; ++l) {
        // Records may hold more values than wavelengths, but not fewer; the message counts lines
        // from 0.
        if (d.records[l].a.size() < n_a || d.records[l].c.size() < n_c)
            throw failure("Line " + std::to_string(l) + " has fewer values than there are wavelengths.");
        if (with_ctd && l >= d.ctd_per_line.rows.size()) throw failure("No CTD values for line " + std::to_string(l) + ".");
    }
    // Binned output carries no raw counts, since a bin mixes records.
    const record_counts* const raw_counts = binned ? nullptr : o.raw_counts;
    // Counts are flat arrays, records by channels, so each must hold count times its tube's
    // channels.
    if (raw_counts && (raw_counts->a_channels != n_a || raw_counts->c_channels != n_c ||
                       raw_counts->a_signal.size() != count * n_a || raw_counts->a_reference.size() != count * n_a ||
                       raw_counts->c_signal.size() != count * n_c || raw_counts->c_reference.size() != count * n_c))
        throw failure("The raw counts do not match the records.");
    if (!o.start && o.start_required) throw failure(start_unknown_program_text);
    // The meter's time stamp at the start: its milliseconds are the time
    // coordinate's. Without a start the coordinate is the meter's own clock.
    const double time_zero =
        o.start ? o.start->meter_ms.value_or(count > 0 ? d.records.front().time : 0.0) : 0.0;

    nc_file f(path);
    const int nc = f.id();
    int old_fill = 0;
    // Every value is written; filling first would write the file twice.
    f.check(nc_set_fill(nc, NC_NOFILL, &old_fill));

    // Unlimited, so the row writer can append records after the library has closed the file.
    const int time_dim = f.dimension("time", NC_UNLIMITED);
    const int a_dim = f.dimension("wavelength_a", n_a);
    const int c_dim = f.dimension("wavelength_c", n_c);
    // Levels outside 0 to 9 are clamped; 0 leaves the data uncompressed.
    const int level = std::clamp(o.deflate_level, 0, 9);
    // A chunk size of 0 would leave no rows per chunk, so at least one record is used.
    const std::size_t chunk_records = std::max<std::size_t>(1, o.chunk_records);
    // Each chunk holds chunk_records rows and, for two-dimensional variables, the whole second
    // dimension.
    const auto variable = [&](const char* name, nc_type type, std::vector<int> dims, std::size_t width) {
        std::vector<std::size_t> chunks{chunk_records};
        if (dims.size() > 1) chunks.push_back(width);
        return f.variable(name, type, std::move(dims), std::move(chunks), level, o.shuffle);
    };
    const std::string bin_times =
        binned ? std::string(" Each time is the ") + statistic + " of the record times in its bin." : std::string();

    const int time_var = variable("time", NC_DOUBLE, {time_dim}, 1);
    f.text(time_var, "standard_name", "time");
    f.text(time_var, "coverage_content_type", "coordinate");
    f.text(time_var, "long_name", "time");
    f.text(time_var, "axis", "T");
    if (o.start) {
        // The reference in the units is the UTC start in utc_text's form, which start_of_units in
        // the reader expects.
        f.text(time_var, "units", "milliseconds since " + utc_text(o.start->utc_seconds));
        f.text(time_var, "calendar", "standard");
        f.text(time_var, "comment",
               std::string(o.start->meter_ms ? "The start of the acquisition is known with the meter's time then, "
                                             : "The first record is at the start of the acquisition, ") +
                   o.start->source + "; records follow by the meter's own clock (meter_time)." + bin_times);
    } else {
        f.text(time_var, "units", "ms");
        f.text(time_var, "comment",
               "Milliseconds since the meter was switched on: the date and time of the acquisition's start are not "
               "known." + bin_times);
    }
    int bounds_var = -1;
    if (binned) {
        const int ends_dim = f.dimension("nv", 2);
        // Each chunk holds chunk_records pairs of first and last time.
        bounds_var = f.variable("time_bnds", NC_DOUBLE, {time_dim, ends_dim}, {chunk_records, 2}, level, o.shuffle);
        f.text(time_var, "bounds", "time_bnds");
    }
    const int meter_var = variable("meter_time", NC_DOUBLE, {time_dim}, 1);
    f.text(meter_var, "long_name", "time stamp of the meter, milliseconds since it was switched on");
    f.text(meter_var, "units", "ms");
    f.text(meter_var, "coverage_content_type", "auxiliaryInformation");
    f.fill(meter_var, NC_DOUBLE);

    // The wavelength variables are neither chunked nor compressed; they are written whole once
    // definitions end.
    const auto wavelength = [&](const char* name, int dim, const char* tube) {
        int var = -1;
        f.check(nc_def_var(nc, name, NC_DOUBLE, 1, &dim, &var));
        f.text(var, "standard_name", "radiation_wavelength");
        f.text(var, "long_name", std::string("wavelength of the ") + tube + " channels");
        f.text(var, "units", "nm");
        f.text(var, "coverage_content_type", "coordinate");
        return var;
    };
    const int a_wl_var = wavelength("wavelength_a", a_dim, "absorption (a)");
    const int c_wl_var = wavelength("wavelength_c", c_dim, "attenuation (c)");

    // Every double variable with one row per record (per bin when binned),
    // its attributes and the row buffer of the chunk being gathered.
    struct column {
        int var = -1;
        std::size_t width = 1;
        std::vector<double> rows;
    };
    std::vector<column> columns;
    const nc_type spectrum_type = o.float32 ? NC_FLOAT : NC_DOUBLE;
    // Registers a double or float variable as the next column; the write loops fill the columns in
    // exactly this order, so a new variable must be pushed at the matching place there too.
    const auto add = [&](const char* name, std::vector<int> dims, std::size_t width, const std::string& long_name,
                         const char* units, nc_type type = NC_DOUBLE) {
        const int var = variable(name, type, std::move(dims), width);
        f.text(var, "long_name", long_name);
        f.text(var, "units", units);
        f.fill(var, type);
        f.text(var, "coverage_content_type", "physicalMeasurement");
        if (binned) f.text(var, "cell_methods", std::string("time: ") + statistic);
        columns.push_back({var, width, {}});
        return var;
    };
    // time and meter_time are columns 0 and 1, which every row fills first.
    columns.push_back({time_var, 1, {}});
    columns.push_back({meter_var, 1, {}});

    // "corrected" only when corrections are written and at least one applies.
    const char* const stage = o.corrected && !corrections_applied(d).empty() ? "corrected" : "calibrated";
    // The variables that qualify a and c: the flags, or the bins' spread and count.
    const auto ancillary = [&](int var, const char* spread) {
        if (binned) f.text(var, "ancillary_variables", std::string(spread) + " n");
        // with_flags excludes binned output, so at most one of the two ancillary texts is written.
        if (with_flags) f.text(var, "ancillary_variables", "quality_flag");
    };
    const int a_var =
        add("a", {time_dim, a_dim}, n_a, std::string("absorption coefficient, ") + stage, "m-1", spectrum_type);
    f.text(a_var, "standard_name", "volume_absorption_coefficient_of_radiative_flux_in_sea_water");
    f.text(a_var, "comment", "Absorption of everything in the water but the water itself: the meter is calibrated "
                             "against pure water.");
    ancillary(a_var, "sd_a");
    const int c_var =
        add("c", {time_dim, c_dim}, n_c, std::string("beam attenuation coefficient, ") + stage, "m-1", spectrum_type);
    f.text(c_var, "standard_name", "volume_beam_attenuation_coefficient_of_radiative_flux_in_sea_water");
    f.text(c_var, "comment", "Attenuation by everything in the water but the water itself: the meter is calibrated "
                             "against pure water.");
    ancillary(c_var, "sd_c");

    struct series {
        const char* name;
        const char* standard_name;
        std::string long_name;
        const char* units;
        std::string comment;
    };
    std::vector<series> extras;
    if (with_ctd) {
        const char* const nearest = "The CTD sample nearest in time to the record.";
        extras.push_back({"temperature", "sea_water_temperature", "temperature of the merged CTD", "degree_Celsius", nearest});
        extras.push_back({"salinity", "sea_water_practical_salinity", "practical salinity of the merged CTD", "1", nearest});
        extras.push_back({"pressure", "sea_water_pressure", "pressure of the merged CTD", "dbar", nearest});
    }
    if (with_residual)
        extras.push_back({"dT", "", "residual temperature difference fitted to the record (Slade et al. 2010)", "K",
                          "The water's temperature less the one the temperature correction used, fitted together "
                          "with the scattering term; the text file's column dT in degrees C, of which a difference "
                          "of one is one kelvin.  Not a number where the record could not be fitted."});
    // Extras are registered after a and c, CTD first and residual last, the order both write loops
    // follow.
    for (const series& one : extras) {
        const int var = add(one.name, {time_dim}, 1, one.long_name, one.units);
        // An empty standard name, as the residual's, is not written.
        if (*one.standard_name) f.text(var, "standard_name", one.standard_name);
        f.text(var, "comment", one.comment);
        if (binned) f.text(var, "ancillary_variables", std::string("sd_") + one.name + " n");
    }

    // The meter's own temperature, as the decoder gave it, where every record
    // has it; a bin would mix records the text files leave it out of.
    const bool with_internal = !binned && d.record_checks.size() == count && count > 0 &&
                               std::any_of(d.record_checks.begin(), d.record_checks.end(),
                                           [](const decoder_check& k) { return std::isfinite(k.internal_temp); });
    // Registered after the extras and before the external temperature, matching the record loop.
    if (with_internal) {
        const int var = add("internal_temperature", {time_dim}, 1, "temperature inside the meter", "degree_Celsius");
        f.text(var, "comment", "Measured by the meter's internal sensor; the device file's temperature compensation "
                               "is chosen by it.  Not a number where the record did not carry it.");
        f.text(var, "coverage_content_type", "auxiliaryInformation");
    }
    // The sensor outside, by the water (the continuous-spectrum meter's), likewise.
    const bool with_external = !binned && d.record_checks.size() == count && count > 0 &&
                               std::any_of(d.record_checks.begin(), d.record_checks.end(),
                                           [](const decoder_check& k) { return std::isfinite(k.external_temp); });
    // Registered last among the columns of unbinned output.
    if (with_external) {
        const int var = add("external_temperature", {time_dim}, 1, "temperature of the meter's external sensor",
                            "degree_Celsius");
        f.text(var, "comment", "Measured by the meter's external sensor, in the water around the meter.  Not a "
                               "number where the record did not carry it.");
        f.text(var, "coverage_content_type", "auxiliaryInformation");
    }

    // The meter's counts, for whoever calibrates again from them.
    struct counts_variable {
        int var = -1;
        std::size_t width = 0;
        const std::vector<std::int32_t>* rows = nullptr;
    };
    std::vector<counts_variable> counts_vars;
    if (raw_counts) {
        // The counts are written as NC_INT straight from int32 storage, which needs the two to be
        // the same size.
        static_assert(sizeof(int) == sizeof(std::int32_t));
        const bool nine_channel = d.kind == HYP_Data::flt_kind;
        const char* const reference_comment =
            nine_channel ? " The reference is the frame's: the same on each of the ten records of a frame." : "";
        const auto counts_of = [&](const char* name, int dim, std::size_t width, const std::vector<std::int32_t>& rows,
                                   const std::string& long_name, const char* more) {
            const int var = variable(name, NC_INT, {time_dim, dim}, width);
            f.text(var, "long_name", long_name);
            f.text(var, "units", "1");
            f.fill(var, NC_INT);
            f.text(var, "coverage_content_type", "physicalMeasurement");
            f.text(var, "comment", std::string("The meter's raw counts before calibration, as its record sent them; "
                                               "a and c are calibrated from the signal against the reference.") +
                                       more);
            // Counts are kept apart from the columns and point into raw_counts, which must stay
            // alive until the last chunk is written.
            counts_vars.push_back({var, width, &rows});
        };
        counts_of("a_signal_counts", a_dim, n_a, raw_counts->a_signal, "signal counts of the absorption (a) channels", "");
        counts_of("a_reference_counts", a_dim, n_a, raw_counts->a_reference,
                  "reference counts of the absorption (a) channels", reference_comment);
        counts_of("c_signal_counts", c_dim, n_c, raw_counts->c_signal, "signal counts of the attenuation (c) channels", "");
        counts_of("c_reference_counts", c_dim, n_c, raw_counts->c_reference,
                  "reference counts of the attenuation (c) channels", reference_comment);
    }

    int flag_var = -1;
    if (with_flags) {
        // QARTOD's flag values, as CF's flag_values and flag_meanings say them.
        flag_var = variable("quality_flag", NC_BYTE, {time_dim}, 1);
        // The values' order matches the words of flag_meanings, one word per value.
        const signed char values[] = {flag_pass, flag_not_evaluated, flag_suspect, flag_fail, flag_missing};
        f.text(flag_var, "standard_name", "aggregate_quality_flag");
        f.text(flag_var, "long_name", "quality flag of the record: the worst of the time gap, gross range, spike "
                                      "and flat line tests of every a and c value");
        f.check(nc_put_att_schar(nc, flag_var, "flag_values", NC_BYTE, std::size(values), values));
        f.fill(flag_var, NC_BYTE);
        f.text(flag_var, "coverage_content_type", "qualityInformation");
        f.text(flag_var, "flag_meanings", "pass not_evaluated suspect fail missing");
        f.text(flag_var, "references", "U.S. Integrated Ocean Observing System (2020), Manual for Real-Time Quality "
                                       "Control (QARTOD): gross range, spike, flat line and timing/gap tests");
    }

    int count_var = -1;
    if (binned) {
        // Registers sd_ columns after all the value columns, so in each bin the spreads follow the
        // values in the same order.
        const auto spread = [&](const std::string& of, std::vector<int> dims, std::size_t width,
                                const std::string& long_name, const char* units, nc_type type = NC_DOUBLE) {
            const std::string name = "sd_" + of;
            const int var = variable(name.c_str(), type, std::move(dims), width);
            f.text(var, "long_name", "standard deviation in the bin of the " + long_name);
            f.text(var, "units", units);
            f.fill(var, type);
            f.text(var, "coverage_content_type", "auxiliaryInformation");
            f.text(var, "cell_methods", "time: standard_deviation");
            columns.push_back({var, width, {}});
        };
        spread("a", {time_dim, a_dim}, n_a, std::string("absorption coefficient, ") + stage, "m-1", spectrum_type);
        spread("c", {time_dim, c_dim}, n_c, std::string("beam attenuation coefficient, ") + stage, "m-1",
               spectrum_type);
        for (const series& one : extras) spread(one.name, {time_dim}, 1, one.long_name, one.units);
        // The bin count is an integer variable written beside the columns, not one of them.
        count_var = variable("n", NC_INT, {time_dim}, 1);
        f.text(count_var, "standard_name", "number_of_observations");
        f.text(count_var, "long_name", "records in the bin");
        f.text(count_var, "units", "1");
        f.fill(count_var, NC_INT);
        f.text(count_var, "coverage_content_type", "auxiliaryInformation");
    }
    write_global_attributes(f, d, o, with_ctd, path);
    // Coverage needs a calendar start and at least one record; times are the same offsets from
    // time_zero the time coordinate uses.
    if (count > 0 && o.start)
        write_time_coverage(f, o, d.records.front().time - time_zero, d.records.back().time - time_zero);
    // Ends define mode: every variable and attribute must be defined above this line.
    f.check(nc_enddef(nc));

    const std::vector<double> a_wl(d.a_wl.begin(), d.a_wl.end());
    const std::vector<double> c_wl(d.c_wl.begin(), d.c_wl.end());
    f.check(nc_put_var_double(nc, a_wl_var, a_wl.data()));
    f.check(nc_put_var_double(nc, c_wl_var, c_wl.data()));
    // The bounds are registered last so that write_chunk can swap their rows into columns.back().
    if (bounds_var >= 0) columns.push_back({bounds_var, 2, {}});
    // Names are read from the library before it closes the file, because the row writer finds
    // variables by name.
    const auto name_of = [&](int var) {
        char name[NC_MAX_NAME + 1] = {};
        f.check(nc_inq_varname(nc, var, name));
        return std::string(name);
    };
    std::vector<std::string> column_names;
    for (const column& one : columns) column_names.push_back(name_of(one.var));
    const std::string flag_name = flag_var >= 0 ? name_of(flag_var) : std::string();
    const std::string count_name = count_var >= 0 ? name_of(count_var) : std::string();
    std::vector<std::string> counts_names;
    for (const counts_variable& one : counts_vars) counts_names.push_back(name_of(one.var));
    // The library has made the file; its rows are appended with their
    // chunks compressed side by side (netcdf_row_writer).
    f.finish();
    // From here the library has closed the file, so file_remover removes it if anything throws
    // before keep.
    file_remover remover(path);
    netcdf_row_writer rows(path, chunk_records);
    // Registered in the same order as columns, so index k of the row writer matches columns[k].
    for (std::size_t k = 0; k < columns.size(); ++k) rows.variable(column_names[k], columns[k].width);
    const std::size_t flag_column = flag_var >= 0 ? rows.variable(flag_name, 1) : 0;
    const std::size_t count_column = count_var >= 0 ? rows.variable(count_name, 1) : 0;
    std::vector<std::size_t> counts_columns;
    for (std::size_t k = 0; k < counts_vars.size(); ++k)
        counts_columns.push_back(rows.variable(counts_names[k], counts_vars[k].width));
    // Pointers to each column's gathered rows, refreshed for every chunk.
    std::vector<const double*> column_rows(columns.size());

    // Gathered and written a chunk at a time, so that each chunk is
    // compressed once, while the next is gathered.
    std::vector<signed char> flag_rows;
    std::vector<int> count_rows;
    std::vector<double> bound_rows;
    std::size_t written = 0, gathered = 0;
    // Writes the gathered rows at offset `written`, empties the buffers for the next chunk and
    // moves the offset on; with nothing gathered it does nothing, so the final call is harmless.
    const auto write_chunk = [&] {
        if (gathered == 0) return;
        // The bounds are gathered apart from the columns and swapped into the last column just
        // before writing; the emptied buffer comes back and is cleared below.
        if (bounds_var >= 0) columns.back().rows.swap(bound_rows);
        for (std::size_t k = 0; k < columns.size(); ++k) column_rows[k] = columns[k].rows.data();
        rows.write(written, gathered, column_rows);
        for (column& one : columns) one.rows.clear();
        if (flag_var >= 0) rows.write_byte(flag_column, written, gathered, flag_rows.data());
        if (count_var >= 0) rows.write_int(count_column, written, gathered, count_rows.data());
        // One row per record: the chunk's rows are the store's own.
        for (std::size_t k = 0; k < counts_vars.size(); ++k)
            rows.write_int_rows(counts_columns[k], written, gathered,
                                counts_vars[k].rows->data() + written * counts_vars[k].width);
        flag_rows.clear();
        count_rows.clear();
        bound_rows.clear();
        written += gathered;
        gathered = 0;
        // Reports the index of the last line written, counted from 0.
        if (d.helper) d.helper->progress("Writing line " + std::to_string(written - 1));
    };
    const auto row_done = [&] {
        // A full chunk is written at once, so at most chunk_records rows are ever gathered.
        if (++gathered == chunk_records) write_chunk();
    };
    // Copies the first n values only, since a record may hold more values than wavelengths.
    const auto put = [](column& one, const auto& values, std::size_t n) {
        one.rows.insert(one.rows.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // Reserved once; clear keeps the capacity for later chunks.
    for (column& one : columns) one.rows.reserve(chunk_records * one.width);

    if (binned) {
        std::vector<double> values_a(n_a), values_c(n_c);
        // Each bin becomes one row; for_each_bin decides the bins and their statistics.
        d.for_each_bin(with_ctd, false, [&](const HYP_Data::bin_summary& bin) {
            const auto of = [](const std::vector<bin_value>& from, std::vector<double>& into, bool spread) {
                for (std::size_t k = 0; k < from.size(); ++k) into[k] = spread ? from[k].spread : from[k].value;
            };
            std::vector<const bin_value*> extra;
            if (with_ctd) extra.insert(extra.end(), {&bin.temp, &bin.saln, &bin.pres});
            if (with_residual) extra.push_back(&bin.residual);
            // k walks the columns in registration order: time, meter_time, a, c, the extras, then
            // sd_a, sd_c and the extras' spreads; the bounds go through bound_rows.
            std::size_t k = 0;
            // The time coordinate is the bin's time relative to time_zero, and meter_time the
            // bin's raw meter time.
            columns[k++].rows.push_back(bin.time.value - time_zero);
            columns[k++].rows.push_back(bin.time.value);
            of(bin.a, values_a, false);
            put(columns[k++], values_a, n_a);
            of(bin.c, values_c, false);
            put(columns[k++], values_c, n_c);
            for (const bin_value* v : extra) columns[k++].rows.push_back(v->value);
            of(bin.a, values_a, true);
            put(columns[k++], values_a, n_a);
            of(bin.c, values_c, true);
            put(columns[k++], values_c, n_c);
            for (const bin_value* v : extra) columns[k++].rows.push_back(v->spread);
            count_rows.push_back(static_cast<int>(bin.count));
            // Both bin ends are shifted by time_zero, like the time coordinate they bound.
            bound_rows.insert(bound_rows.end(), {bin.first_time_ms - time_zero, bin.last_time_ms - time_zero});
            row_done();
        });
    } else {
        // One flag per record, taken only when flags are written.
        const std::vector<std::uint8_t> flags = with_flags ? d.record_flags() : std::vector<std::uint8_t>{};
        hyp_data corrected;
        for (std::size_t l = 0; l < count; ++l) {
            record_view values = d.records[l];
            if (o.corrected) {
                // Each line is corrected when written, and the view then points into this buffer
                // until the next line.
                corrected = d.correct_one_line(static_cast<int>(l));
                values = view_of(corrected);
            }
            const double t = d.records[l].time;
            std::size_t k = 0;
            // The same order as registration: time, meter_time, a, c, the CTD, the residual, then
            // the internal and external temperatures.
            columns[k++].rows.push_back(t - time_zero);
            columns[k++].rows.push_back(t);
            put(columns[k++], values.a, n_a);
            put(columns[k++], values.c, n_c);
            if (with_ctd) {
                const CTD_Data::ctd_struct& row = d.ctd_per_line.rows[l];
                columns[k++].rows.push_back(row.temp);
                columns[k++].rows.push_back(row.saln);
                columns[k++].rows.push_back(row.pres);
            }
            if (with_residual) columns[k++].rows.push_back(d.residual_temperature(static_cast<int>(l)));
            if (with_internal) columns[k++].rows.push_back(static_cast<double>(d.record_checks[l].internal_temp));
            if (with_external) columns[k++].rows.push_back(static_cast<double>(d.record_checks[l].external_temp));
            // Flags are stored as signed bytes, the NC_BYTE type of quality_flag.
            if (with_flags) flag_rows.push_back(static_cast<signed char>(flags[l]));
            row_done();
        }
    }
    // Writes the last partial chunk, if any.
    write_chunk();
    rows.close();
    // Only after the row writer has closed the file successfully is it kept under its name.
    remover.keep();
    if (d.helper) d.helper->progress("Finished writing output to " + path);
}

}  // namespace brinmar
