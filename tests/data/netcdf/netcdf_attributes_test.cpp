// SPDX-License-Identifier: GPL-3.0-or-later
// The CF and ACDD attributes of every kind of NetCDF file Brinmar writes,
// asserted one by one: the IOOS compliance checker is not in Debian, so this
// test holds the attributes its CF-1.8 and ACDD-1.3 rules look for.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../writer_fixtures.h"
#include "data/netcdf/netcdf_metadata.h"
#include "data/netcdf/netcdf_writer.h"
#include "data/raw_capture_import.h"
#include "netcdf_file.h"

namespace brinmar {
namespace {

using testing::netcdf_file;
// Root of the example captures and CTD file, fixed at build time by BRINMAR_EXAMPLES_DIR; import()
// and the CTD case build their paths from it.
const std::string examples = BRINMAR_EXAMPLES_DIR;

// 2026-06-01 08:00:00 UTC: 20,605 days (56 years with 14 leap days to
// 2026-01-01, 20,454, then 151 days to 1 June) and 8 hours.
constexpr std::int64_t june_1_2026_0800 = 20605LL * 86400 + 8 * 3600;

// Adds nothing to writer_test; the tests get path() from that base, and each call to it names a
// file in the fixture's place.
class NetcdfAttributes : public testing::writer_test {};

// Binary mode writes the text byte for byte. The temporary stream is destroyed, and so flushed and
// closed, at the end of the statement, before the caller reads the file back.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An empty var means a global attribute. Otherwise nc.variable throws when the variable is absent,
// so a missing variable ends the test with an exception instead of a plain false.
bool has_attribute(const netcdf_file& nc, const std::string& var, const char* name) {
    const int id = var.empty() ? NC_GLOBAL : nc.variable(var);
    // Null type and length pointers make nc_inq_att a pure existence check; only its status is
    // used.
    return nc_inq_att(nc.id(), id, name, nullptr, nullptr) == NC_NOERR;
}

// Always looks in a variable, never the globals, and ignores the library's status; the result
// starts as NC_NAT, so a missing attribute does not match a real variable type.
nc_type attribute_type(const netcdf_file& nc, const std::string& var, const char* name) {
    nc_type type = NC_NAT;
    nc_inq_atttype(nc.id(), nc.variable(var), name, &type);
    return type;
}

// Same pattern as attribute_type, for the type of the variable itself.
nc_type variable_type(const netcdf_file& nc, const std::string& var) {
    nc_type type = NC_NAT;
    nc_inq_vartype(nc.id(), nc.variable(var), &type);
    return type;
}

// Global attributes only. nc_get_att_double converts any numeric attribute to double; the value
// starts as NaN, which is unequal to every expected number.
double number_attribute(const netcdf_file& nc, const char* name) {
    double value = NAN;
    nc_get_att_double(nc.id(), NC_GLOBAL, name, &value);
    return value;
}

// Loads the example device file and capture, then sets a data file name that carries the
// acquisition time.
void import(HYP_Data& d) {
    import_raw_capture(examples + "/hyp_example.dev", examples + "/hyp_example.bin", d);
    d.data_file = "hyp_477_20260601T080000Z.dat";
}

// Writes one file per kind with the same start, creation time and command line, then checks the
// same CF and ACDD rules on each, plus the checks its own case lists.
TEST_F(NetcdfAttributes, EveryFileKindCarriesTheCfAndAcddAttributes) {
    const std::vector<std::string> coordinates = {"time", "wavelength_a", "wavelength_c"};
    const struct {
        const char* name;
        bool corrected;
        std::function<void(HYP_Data&)> prepare;
        std::vector<std::string> data_variables;  // each with _FillValue and coverage_content_type
        std::vector<std::string> correction_attributes;  // correction_* present
    } cases[] = {
        {"decoded", false, [](HYP_Data&) {}, {"meter_time", "a", "c", "internal_temperature"}, {}},
        {"processed without CTD", true,
         [](HYP_Data& d) {
             // Constant temperature 12 and salinity 33 with scattering method 1 and a 730 nm
             // reference; the constants and both reference wavelengths must appear among the
             // correction attributes.
             d.do_temp = d.do_saln = d.do_scat = true;
             d.const_temp = 12;
             d.const_saln = 33;
             d.scat_method = 1;
             d.set_scat_ref(730);
         },
         {"meter_time", "a", "c", "internal_temperature"},
         {"correction_temperature", "correction_temperature_constant_degC", "correction_salinity",
          "correction_salinity_constant_psu", "correction_water_blank", "correction_scattering",
          "correction_scattering_reference_wavelength_a_nm", "correction_scattering_reference_wavelength_c_nm",
          "correction_scattering_skip_negative"}},
        {"processed with CTD", true,
         [](HYP_Data& d) {
             // The CTD file is loaded and its lag set before merge_ctd runs; this case expects
             // temperature, salinity and pressure variables and correction_ctd_lag_ms.
             d.ctd_file.load(examples + "/ctd_example.txt", 1, 3, 5, 2);
             d.ctd_loaded = true;
             d.ctd_lag_ms = 500;
             d.merge_ctd();
             d.do_temp = d.do_saln = true;
             d.temp_source = d.saln_source = 2;
         },
         {"meter_time", "a", "c", "temperature", "salinity", "pressure", "internal_temperature"},
         {"correction_temperature", "correction_salinity", "correction_water_blank", "correction_scattering",
          "correction_ctd_lag_ms"}},
        {"binned", true,
         [](HYP_Data& d) {
             // Six records per bin: the bounds check below uses this 6, and binned files must
             // carry sd_a, sd_c and n.
             d.do_bin = true;
             d.binning.points = 6;
         },
         {"meter_time", "a", "c", "sd_a", "sd_c", "n"},
         {"correction_temperature", "correction_salinity", "correction_water_blank", "correction_scattering"}},
        {"flagged, residual fit", true,
         [](HYP_Data& d) {
             // Residual fit and flags add the dT and quality_flag variables and the residual fit
             // ranges.
             d.do_temp = true;
             d.const_temp = 12;
             d.do_residual = true;
             d.do_flags = true;
         },
         {"meter_time", "a", "c", "dT", "internal_temperature", "quality_flag"},
         {"correction_temperature", "correction_scattering", "correction_residual_fit_from_nm",
          "correction_residual_fit_to_nm", "correction_residual_reference_nm"}},
    };
    // Each case starts from a fresh import and overwrites the same file.nc.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        import(d);
        c.prepare(d);
        netcdf_options options;
        options.corrected = c.corrected;
        // The start anchors the time units and time_coverage_start at 08:00:00.
        options.start = acquisition_start{june_1_2026_0800, std::nullopt, "from the name"};
        // One hour after the start, so date_created is expected as 09:00:00Z.
        options.created = june_1_2026_0800 + 3600;
        // history must contain this exact line.
        options.command_line = "brinmar-process process hyp_477_20260601T080000Z.dat --format netcdf";
        write_netcdf(d, path("file.nc"), options);
        netcdf_file nc(path("file.nc"));

        // CF: the conventions, standard names on a and c, a time on the calendar.
        EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8, ACDD-1.3");
        EXPECT_EQ(nc.text("a", "standard_name"), "volume_absorption_coefficient_of_radiative_flux_in_sea_water");
        EXPECT_EQ(nc.text("c", "standard_name"), "volume_beam_attenuation_coefficient_of_radiative_flux_in_sea_water");
        EXPECT_EQ(nc.text("time", "units"), "milliseconds since 2026-06-01 08:00:00");
        EXPECT_EQ(nc.text("time", "calendar"), "standard");
        // Every data variable says what stands for a missing value, in its
        // own type; coordinates have none (CF: they may not be missing).
        for (const std::string& var : c.data_variables) {
            SCOPED_TRACE(var);
            // ASSERT so the type comparison never runs on an attribute that is not there.
            ASSERT_TRUE(has_attribute(nc, var, "_FillValue"));
            // The fill value must share the variable's type, so a float variable needs a float
            // fill.
            EXPECT_EQ(attribute_type(nc, var, "_FillValue"), variable_type(nc, var));
            EXPECT_TRUE(has_attribute(nc, var, "coverage_content_type"));
            // Flags are counted in no unit; CF asks none of them.
            if (var != "quality_flag") {
                EXPECT_TRUE(has_attribute(nc, var, "units"));
            }
            EXPECT_TRUE(has_attribute(nc, var, "long_name"));
        }
        for (const std::string& var : coordinates) {
            EXPECT_FALSE(has_attribute(nc, var, "_FillValue")) << var;
            EXPECT_EQ(nc.text(var, "coverage_content_type"), "coordinate") << var;
        }
        // Binned: each time has its bounds, the first and last record of its bin.
        if (d.do_bin) {
            EXPECT_EQ(nc.text("time", "bounds"), "time_bnds");
            const std::vector<double> bounds = nc.values("time_bnds");
            const std::vector<double> time = nc.values("time");
            // Two bounds per time step, stored as the pairs (start, end).
            ASSERT_EQ(bounds.size(), 2 * time.size());
            // 61 records 250 ms apart: bin k holds records 6k to 6k + 5.
            const double first = d.records.front().time;
            // 61 records make 10 full bins and an eleventh holding only record 60, so the loop
            // stops before the last bin, where 6k + 5 would run past the records.
            for (std::size_t k = 0; k + 1 < time.size(); ++k) {
                EXPECT_EQ(bounds[2 * k], d.records[6 * k].time - first) << k;
                EXPECT_EQ(bounds[2 * k + 1], d.records[6 * k + 5].time - first) << k;
                // Each bin's time must lie within its own bounds.
                EXPECT_LE(bounds[2 * k], time[k]);
                EXPECT_GE(bounds[2 * k + 1], time[k]);
            }
        } else {
            // Unbinned files must not claim bounds on time.
            EXPECT_FALSE(has_attribute(nc, "time", "bounds"));
        }
        // ACDD-1.3: the highly recommended four, and the recommended ones
        // Brinmar knows without being told.
        for (const char* attribute :
             {"title", "summary", "keywords", "Conventions", "id", "history", "source", "processing_level",
              "date_created", "references", "instrument", "standard_name_vocabulary", "time_coverage_start",
              "time_coverage_end", "time_coverage_duration"})
            EXPECT_TRUE(has_attribute(nc, "", attribute)) << attribute;
        // 61 records 250 ms apart: 15 s from the first.
        EXPECT_EQ(nc.text("", "time_coverage_start"), "2026-06-01T08:00:00Z");
        // 60 gaps of 250 ms make 15000 ms.
        EXPECT_EQ(nc.text("", "time_coverage_end"), "2026-06-01T08:00:15Z");
        // ISO 8601 duration; hours and minutes are written even when zero.
        EXPECT_EQ(nc.text("", "time_coverage_duration"), "PT0H0M15S");
        EXPECT_EQ(nc.text("", "date_created"), "2026-06-01T09:00:00Z");
        // value_or("") turns a missing history into a failed find instead of an exception.
        EXPECT_NE(nc.text("", "history").value_or("").find(options.command_line), std::string::npos);
        // Nothing the user did not give is made up: no creator, no licence.
        for (const char* attribute : {"creator_name", "institution", "license", "project", "geospatial_lat_min"})
            EXPECT_FALSE(has_attribute(nc, "", attribute)) << attribute;
        // The corrections' parameters, readable by a program.
        for (const std::string& attribute : c.correction_attributes)
            EXPECT_TRUE(has_attribute(nc, "", attribute.c_str())) << attribute;
        // Only the decoded case lists no corrections, so it must carry no correction_temperature.
        if (c.correction_attributes.empty()) {
            EXPECT_FALSE(has_attribute(nc, "", "correction_temperature"));
        }
    }
}

// Checks that correction parameters are written as numbers and method names, not only that they
// exist.
TEST_F(NetcdfAttributes, CorrectionParametersAreNumbersAndNames) {
    HYP_Data d;
    import(d);
    d.do_temp = d.do_saln = d.do_scat = true;
    d.const_temp = 12.5;
    d.const_saln = 33.25;
    // Method 4 must be named rottgers2013; later, method 3 must be named fraction_of_b.
    d.scat_method = 4;
    // Written as correction_scattering_e_c. The k and p values checked below are not set by this
    // test.
    d.rottgers.acceptance = 0.6;
    // set_scat_ref picks the a channel nearest 712 nm and stores it in scat_ref_wl_a; the file
    // must hold that channel, not 712 itself.
    d.set_scat_ref(712);
    netcdf_options options;
    options.start = acquisition_start{june_1_2026_0800, std::nullopt, "given"};
    write_netcdf(d, path("rottgers.nc"), options);
    netcdf_file nc(path("rottgers.nc"));
    EXPECT_EQ(nc.text("", "correction_temperature"), "constant");
    EXPECT_EQ(number_attribute(nc, "correction_temperature_constant_degC"), 12.5);
    EXPECT_EQ(nc.text("", "correction_salinity"), "constant");
    EXPECT_EQ(number_attribute(nc, "correction_salinity_constant_psu"), 33.25);
    // do_water is not set in this first part, so the blank is reported as none.
    EXPECT_EQ(nc.text("", "correction_water_blank"), "none");
    EXPECT_EQ(nc.text("", "correction_scattering"), "rottgers2013");
    EXPECT_EQ(number_attribute(nc, "correction_scattering_e_c"), 0.6);
    EXPECT_EQ(number_attribute(nc, "correction_scattering_k"), 0.212);
    EXPECT_EQ(number_attribute(nc, "correction_scattering_p"), 1.135);
    // The example's a channel nearest 712 nm.
    EXPECT_EQ(number_attribute(nc, "correction_scattering_reference_wavelength_a_nm"), d.scat_ref_wl_a);
    EXPECT_NEAR(d.scat_ref_wl_a, 712, 2.5);

    // Reuses the same data and options and changes only the scattering method and the water blank.
    d.scat_method = 3;
    d.do_water = true;
    d.water_loaded = true;
    d.water_file = "pure.wcf";
    d.water_temp = 19.5;
    // Zero blanks, one value per channel of each wavelength list.
    d.water_a.assign(d.a_wl.size(), 0.0);
    d.water_c.assign(d.c_wl.size(), 0.0);
    write_netcdf(d, path("fraction.nc"), options);
    netcdf_file f(path("fraction.nc"));
    EXPECT_EQ(f.text("", "correction_scattering"), "fraction_of_b");
    // 0.14 is not set anywhere in this test.
    EXPECT_EQ(number_attribute(f, "correction_scattering_fraction_of_b"), 0.14);
    // Method 3 writes no reference wavelength, even though d still holds one from
    // set_scat_ref(712).
    EXPECT_FALSE(has_attribute(f, "", "correction_scattering_reference_wavelength_a_nm"));
    EXPECT_EQ(f.text("", "correction_water_blank"), "subtracted");
    EXPECT_EQ(f.text("", "correction_water_blank_file"), "pure.wcf");
    EXPECT_EQ(number_attribute(f, "correction_water_blank_temperature_degC"), 19.5);
}

TEST_F(NetcdfAttributes, MetadataFileSetsTheAcddAttributesOnce) {
    const std::string file = path("metadata.txt");
    // A comment line, a blank line, padding around the name and value, and a value holding a
    // second '='. That leaves 10 settings from 12 lines.
    write_file(file,
                        "# cruise AB1234\n"
                        "title = Absorption and attenuation, cruise AB1234\n"
                        "\n"
                        "  creator_name =  Jane Doe  \n"
                        "creator_email = jane@example.org\n"
                        "institution = Example Institute of Oceanography\n"
                        "project = Coastal optics\n"
                        "license = CC-BY-4.0\n"
                        "platform = R/V Example\n"
                        "keywords = absorption, attenuation = optics\n"
                        "geospatial_lat = 54.18\n"
                        "geospatial_lon = -7.5\n");
    const auto metadata = read_netcdf_metadata(file);
    ASSERT_EQ(metadata.size(), 10u);
    // Index 0 is title, so index 1 is creator_name, with its padding trimmed on both sides.
    EXPECT_EQ(metadata[1], (std::pair<std::string, std::string>{"creator_name", "Jane Doe"}));
    // Index 7 is keywords: title, creator_name, creator_email, institution, project, license and
    // platform come before it.
    EXPECT_EQ(metadata[7].second, "absorption, attenuation = optics") << "the first '=' parts name and value";

    HYP_Data d;
    import(d);
    netcdf_options options;
    options.start = acquisition_start{june_1_2026_0800, std::nullopt, "given"};
    options.metadata = metadata;
    write_netcdf(d, path("described.nc"), options);
    netcdf_file nc(path("described.nc"));
    EXPECT_EQ(nc.text("", "title"), "Absorption and attenuation, cruise AB1234") << "the given title, not the default";
    EXPECT_EQ(nc.text("", "creator_name"), "Jane Doe");
    EXPECT_EQ(nc.text("", "institution"), "Example Institute of Oceanography");
    EXPECT_EQ(nc.text("", "license"), "CC-BY-4.0");
    EXPECT_EQ(nc.text("", "platform"), "R/V Example");
    // A single latitude is written as both the minimum and the maximum of the bounds.
    EXPECT_EQ(number_attribute(nc, "geospatial_lat_min"), 54.18);
    EXPECT_EQ(number_attribute(nc, "geospatial_lat_max"), 54.18);
    EXPECT_EQ(number_attribute(nc, "geospatial_lon_min"), -7.5);
    EXPECT_EQ(nc.text("", "geospatial_lat_units"), "degrees_north");
    EXPECT_EQ(nc.text("", "geospatial_lon_units"), "degrees_east");
    // The point name given in the file is not copied through as an attribute.
    EXPECT_FALSE(has_attribute(nc, "", "geospatial_lat")) << "ACDD names the bounds, not the point";
    EXPECT_TRUE(has_attribute(nc, "", "summary")) << "the default stays where nothing was given";
}

TEST_F(NetcdfAttributes, MetadataFileRefusesWhatItCannotTake) {
    const struct {
        const char* name;
        const char* text;
        std::string expected_tail;
    } cases[] = {
        {"no equals sign", "title Absorption\n", "line 1: a line is \"name = value\", e.g. \"institution = Example Institute\"."},
        {"a computed attribute", "# note\ntime_coverage_start = 2026\n",
         "line 2: \"time_coverage_start\" is not an attribute that can be set; these can: title, summary,"},
        {"twice", "title = a\ntitle = b\n", "line 2: \"title\" is given a second time."},
        {"latitude beyond the pole", "geospatial_lat = 91\n",
         "line 1: \"91\" is not a latitude in decimal degrees (-90 to 90, north positive)."},
        {"longitude in words", "geospatial_lon = 7 W\n",
         "line 1: \"7 W\" is not a longitude in decimal degrees (-180 to 180, east positive)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("bad.txt");
        write_file(file, c.text);
        const std::string text = testing::failure_of([&] { read_netcdf_metadata(file); });
        // rfind at position 0 tests that the message starts with the path, a comma and the
        // expected tail.
        EXPECT_EQ(text.rfind(file + ", " + c.expected_tail, 0), 0u) << text;
    }
    // An unreadable file fails with a fixed message that carries no path.
    EXPECT_EQ(testing::failure_of([&] { read_netcdf_metadata(path("missing.txt")); }), "Unable to open file.");
}

// The same import written twice, once as double and once with float32.
TEST_F(NetcdfAttributes, Float32HalvesTheSpectraAndKeepsSevenDigits) {
    HYP_Data d;
    import(d);
    netcdf_options options;
    options.start = acquisition_start{june_1_2026_0800, std::nullopt, "given"};
    write_netcdf(d, path("double.nc"), options);
    options.float32 = true;
    write_netcdf(d, path("float.nc"), options);
    netcdf_file doubles(path("double.nc")), floats(path("float.nc"));
    EXPECT_EQ(variable_type(doubles, "a"), NC_DOUBLE);
    EXPECT_EQ(variable_type(floats, "a"), NC_FLOAT);
    EXPECT_EQ(variable_type(floats, "c"), NC_FLOAT);
    // Time stays double even with float32 set.
    EXPECT_EQ(variable_type(floats, "time"), NC_DOUBLE) << "milliseconds of a day need more than a float";
    const std::vector<double> a = doubles.values("a"), a32 = floats.values("a");
    ASSERT_EQ(a.size(), a32.size());
    // Exact equality: each float value must be the double value rounded once to float.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a32[i], static_cast<double>(static_cast<float>(a[i]))) << i;
}

}  // namespace
}  // namespace brinmar
