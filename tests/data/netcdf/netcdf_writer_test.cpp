// SPDX-License-Identifier: GPL-3.0-or-later
// NetCDF files of the data set, read back with the netCDF C library and held
// against the text files of the same data.

#include "data/netcdf/netcdf_writer.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../writer_fixtures.h"
#include "data/netcdf/netcdf_reader.h"
#include "data/raw_capture_import.h"
#include "instrument/failure.h"
#include "netcdf_file.h"

namespace brinmar {
namespace {

using testing::netcdf_file;
const std::string examples = BRINMAR_EXAMPLES_DIR;

class NetcdfWriter : public testing::writer_test {};

// 2010-03-18 13:05:09 UTC, as seconds since 1970: 14,686 days of 86,400 s
// to 2010-03-18, then 13 h 5 min 9 s.
constexpr std::int64_t march_18_2010 = 14686LL * 86400 + 13 * 3600 + 5 * 60 + 9;

// Every NetCDF file needs the start of its acquisition.
netcdf_options dated() {
    netcdf_options o;
    o.start = acquisition_start{march_18_2010, std::nullopt, "given as 2010-03-18T13:05:09Z"};
    return o;
}

void import(HYP_Data& d, const std::string& model) {
    import_raw_capture(examples + "/" + model + "_example.dev", examples + "/" + model + "_example.bin", d);
    d.data_file = model + "007_20100318140509.dat";
}

// Every correction on: CTD merged and used for temperature and salinity, a
// water blank, proportional scattering at 712 nm.
void correct_everything(HYP_Data& d) {
    d.ctd_file.load(examples + "/ctd_example.txt", 1, 3, 5, 2);
    d.ctd_loaded = true;
    d.merge_ctd();
    d.water_a.assign(d.a_wl.size(), 0.01);
    d.water_c.assign(d.c_wl.size(), 0.02);
    for (std::size_t k = 0; k < d.a_wl.size(); ++k) d.water_a[k] += 0.0001 * double(k);
    d.water_loaded = true;
    d.water_file = "pure.wcf";
    d.water_temp = 19.5;
    d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
    d.temp_source = d.saln_source = 2;
    d.scat_method = 2;
    d.set_scat_ref(712);
}

// The residual temperature fit after a constant temperature, and the flags;
// record 3 is made to fail the gross range test (a above 15 1/m).
void residual_and_flags(HYP_Data& d) {
    d.do_temp = true;
    d.const_temp = 12;
    d.do_residual = true;
    d.do_flags = true;
    d.records[3].a[10] = 40.0;
}

TEST_F(NetcdfWriter, EveryVariableReadsBackAsTheTextFileWritesIt) {
    const struct {
        const char* name;
        const char* model;
        bool corrected;
        std::function<void(HYP_Data&)> prepare;
        std::size_t titles_line;  // of the processed text file: 21 with a time title, else 20
        std::vector<std::string> variables;
        std::size_t rows = 0;  // along time when binned; else one per record
    } cases[] = {
        {"continuous-spectrum, calibrated", "hyp", false, [](HYP_Data&) {}, 21,
         {"time", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "internal_temperature",
          "external_temperature"}},
        {"continuous-spectrum, every correction with the CTD", "hyp", true, correct_everything, 21,
         {"time", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "temperature", "salinity", "pressure",
          "internal_temperature", "external_temperature"}},
        {"nine-channel, calibrated", "flt", false, [](HYP_Data&) {}, 20,
         {"time", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "internal_temperature"}},
        {"nine-channel, constant temperature and baseline scattering", "flt", true,
         [](HYP_Data& d) {
             d.do_temp = d.do_scat = true;
             d.const_temp = 12;
             d.scat_method = 1;
         },
         20, {"time", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "internal_temperature"}},
        // "Processing:" header lines for the residual fit, the flags and
        // their thresholds: titles on line 21 + 3.
        {"continuous-spectrum, residual fit and flags", "hyp", true, residual_and_flags, 24,
         {"time", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "dT", "internal_temperature",
          "external_temperature", "quality_flag"}},
        // Residual fit, flags (leaving out, not written) with their
        // thresholds, and bins: 21 + 4.
        {"continuous-spectrum, binned by time with the CTD and the residual fit", "hyp", true,
         [](HYP_Data& d) {
             correct_everything(d);
             residual_and_flags(d);
             d.do_bin = true;
             d.flags_exclude = true;
             d.binning.by_time = true;
             d.binning.seconds = 2;
         },
         25,
         {"time", "time_bnds", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "temperature", "salinity",
          "pressure", "dT", "sd_a", "sd_c", "sd_temperature", "sd_salinity", "sd_pressure", "sd_dT", "n"},
         // 61 records 250 ms apart from 0 to 15 s: seven bins of 8, then 5.
         8},
        // The bin line only: 20 + 1.
        {"nine-channel, median of every 4 records", "flt", true,
         [](HYP_Data& d) {
             d.do_bin = true;
             d.binning.points = 4;
             d.binning.statistic = bin_statistic::median;
         },
         // The example's 40 records in tens of 4.
         21, {"time", "time_bnds", "meter_time", "wavelength_a", "wavelength_c", "a", "c", "sd_a", "sd_c", "n"}, 40 / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        import(d, c.model);
        c.prepare(d);
        // The processed text file of the same settings; with every switch off
        // it holds the calibrated values, c then a in ascending channels.
        d.write_processed(path("text.dat"), true, false);
        // One chunk that the rows end inside, and many chunks with a last
        // one cut short: the chunks compressed beside the library read back
        // wherever the rows end.
        for (const std::size_t chunk_records : {std::size_t{256}, std::size_t{3}}) {
            SCOPED_TRACE(chunk_records);
            netcdf_options options = dated();
            options.corrected = c.corrected;
            options.chunk_records = chunk_records;
            write_netcdf(d, path("data.nc"), options);

            netcdf_file nc(path("data.nc"));
            EXPECT_EQ(nc.variables(), c.variables);
            const std::size_t rows = c.rows ? c.rows : d.records.size();
            EXPECT_EQ(nc.shape("a"), (std::vector<std::size_t>{rows, d.a_wl.size()}));
            EXPECT_EQ(nc.shape("c"), (std::vector<std::size_t>{rows, d.c_wl.size()}));
            testing::expect_same_numbers(path("text.dat"), c.titles_line, nc);
        }
    }
}

TEST_F(NetcdfWriter, CalibratedFileHoldsTheInstrumentTextFilesNumbers) {
    // The instrument-style file of the continuous-spectrum meter: uppercase
    // titles after the device file's lines.
    HYP_Data d;
    import(d, "hyp");
    d.write_raw_text(path("raw.dat"));
    netcdf_options options = dated();
    options.corrected = false;
    write_netcdf(d, path("raw.nc"), options);
    const std::vector<std::string> lines = testing::lines_of(testing::file_text(path("raw.dat")));
    std::size_t titles = 0;
    while (titles < lines.size() && lines[titles].rfind("Time(ms)\t", 0) != 0) ++titles;
    ASSERT_LT(titles, lines.size());
    testing::expect_same_numbers(path("raw.dat"), titles + 1, netcdf_file(path("raw.nc")));
}

TEST_F(NetcdfWriter, TimeIsOnTheCalendarAndAFileWithoutAStartIsRefused) {
    HYP_Data d;
    import(d, "hyp");
    ASSERT_GT(d.records.size(), 2u);
    const double first = d.records.front().time;

    write_netcdf(d, path("known.nc"), dated());
    {
        netcdf_file nc(path("known.nc"));
        EXPECT_EQ(nc.text("time", "units"), "milliseconds since 2010-03-18 13:05:09");
        EXPECT_EQ(nc.text("time", "calendar"), "standard");
        EXPECT_EQ(nc.text("time", "standard_name"), "time");
        EXPECT_NE(nc.text("time", "comment")->find("given as 2010-03-18T13:05:09Z"), std::string::npos);
        const auto time = nc.values("time");
        const auto meter = nc.values("meter_time");
        ASSERT_EQ(time.size(), d.records.size());
        for (std::size_t i = 0; i < time.size(); ++i) {
            EXPECT_EQ(meter[i], d.records[i].time) << i;
            EXPECT_EQ(time[i], d.records[i].time - first) << i;
        }
        EXPECT_EQ(time[0], 0.0);
    }

    // A time of "ms" is no CF time: no file rather than one the community's
    // tools cannot place.
    EXPECT_EQ(testing::failure_of([&] { write_netcdf(d, path("unknown.nc"), netcdf_options{}); }),
              start_unknown_program_text);
    EXPECT_FALSE(std::filesystem::exists(path("unknown.nc")));

    // A start tied to the meter's clock: the record the meter stamped
    // `first + 1000` is at 0 ms, the first one at -1000 ms.
    netcdf_options tied = dated();
    tied.start->meter_ms = first + 1000.0;
    write_netcdf(d, path("tied.nc"), tied);
    const auto time = netcdf_file(path("tied.nc")).values("time");
    ASSERT_EQ(time.size(), d.records.size());
    for (std::size_t i = 0; i < time.size(); ++i) EXPECT_EQ(time[i], d.records[i].time - first - 1000.0) << i;
}

TEST_F(NetcdfWriter, GlobalAttributesNameTheMeterAndEveryCorrectionWithItsParameters) {
    HYP_Data d;
    import(d, "hyp");
    correct_everything(d);
    netcdf_options options = dated();
    options.device_file = "/cruise/meter.dev";
    options.created = march_18_2010;
    write_netcdf(d, path("processed.nc"), options);
    netcdf_file nc(path("processed.nc"));

    const auto global = [&](const char* name) { return nc.text("", name).value_or("(absent)"); };
    EXPECT_EQ(global("Conventions"), "CF-1.8, ACDD-1.3");
    // The example device file's serial number is 0x530001DD: 0x1DD is 477.
    EXPECT_EQ(global("instrument_serial_number"), "477");
    EXPECT_EQ(global("instrument"), "spectral absorption and attenuation meter, continuous-spectrum model (HYP)");
    EXPECT_EQ(global("device_file"), "/cruise/meter.dev");
    EXPECT_EQ(global("device_file_lines").rfind("HYP\t", 0), 0u);
    EXPECT_EQ(global("source_file"), "hyp007_20100318140509.dat");
    EXPECT_EQ(global("ctd_file"), examples + "/ctd_example.txt");
    const struct {
        const char* attribute;
        std::vector<std::string> parts;
    } expected[] = {
        {"temperature_correction",
         {"applied: temperature of the merged CTD file " + examples + "/ctd_example.txt",
          "factory calibration temperature 20.6 degrees C"}},
        {"salinity_correction", {"applied: salinity of the merged CTD file"}},
        {"water_blank_correction", {"subtracted: pure.wcf, water calibration temperature 19.5 degrees C"}},
        {"scattering_correction", {"proportional", "reference wavelength " + general_text(d.scat_ref_wl_a, 6) + " nm (a)"}},
        {"processing_level", {"calibrated with the device file, corrected for temperature, salinity, water blank and "
                              "scattering"}},
        {"history", {"2010-03-18T13:05:09Z Brinmar ", "read hyp007_20100318140509.dat",
                     "merged the CTD file " + examples + "/ctd_example.txt by nearest time"}},
        {"temperature_salinity_coefficients", {"Sullivan et al. (2006), doi:10.1364/AO.45.005294"}},
        {"references", {"Applied Optics 45(21), 5294-5309, doi:10.1364/AO.45.005294"}},
    };
    for (const auto& e : expected)
        for (const auto& part : e.parts)
            EXPECT_NE(global(e.attribute).find(part), std::string::npos)
                << e.attribute << ": " << global(e.attribute) << "\nlacks: " << part;
    EXPECT_EQ(nc.text("a", "units"), "m-1");
    EXPECT_EQ(nc.text("a", "long_name"), "absorption coefficient, corrected");
    EXPECT_EQ(nc.text("temperature", "standard_name"), "sea_water_temperature");
    EXPECT_EQ(nc.text("pressure", "units"), "dbar");

    // Nothing applied: said so, and the values are called calibrated.
    HYP_Data plain;
    import(plain, "flt");
    write_netcdf(plain, path("plain.nc"), dated());
    netcdf_file p(path("plain.nc"));
    for (const char* attribute :
         {"temperature_correction", "salinity_correction", "water_blank_correction", "scattering_correction"})
        EXPECT_EQ(p.text("", attribute), "not applied") << attribute;
    EXPECT_EQ(p.text("", "processing_level"), "calibrated with the device file; no further correction");
    EXPECT_EQ(p.text("", "instrument"), "spectral absorption and attenuation meter, nine-channel model (FLT)");
    EXPECT_EQ(p.text("a", "long_name"), "absorption coefficient, calibrated");
    EXPECT_EQ(p.text("", "ctd_file"), std::nullopt);
}

TEST_F(NetcdfWriter, FlagsResidualAndBinsCarryTheirCfAttributes) {
    HYP_Data d;
    import(d, "hyp");
    residual_and_flags(d);
    write_netcdf(d, path("flagged.nc"), dated());
    {
        netcdf_file nc(path("flagged.nc"));
        const int flag = nc.variable("quality_flag");
        nc_type type = NC_NAT;
        ASSERT_EQ(nc_inq_vartype(nc.id(), flag, &type), NC_NOERR);
        EXPECT_EQ(type, NC_BYTE);
        std::size_t length = 0;
        ASSERT_EQ(nc_inq_att(nc.id(), flag, "flag_values", &type, &length), NC_NOERR);
        EXPECT_EQ(type, NC_BYTE) << "flag_values of the variable's own type";
        std::vector<signed char> values(length);
        nc_get_att_schar(nc.id(), flag, "flag_values", values.data());
        // QARTOD: 1 pass, 2 not evaluated, 3 suspect, 4 fail, 9 missing.
        EXPECT_EQ(values, (std::vector<signed char>{1, 2, 3, 4, 9}));
        EXPECT_EQ(nc.text("quality_flag", "flag_meanings"), "pass not_evaluated suspect fail missing");
        EXPECT_EQ(nc.text("quality_flag", "standard_name"), "aggregate_quality_flag");
        EXPECT_EQ(nc.text("a", "ancillary_variables"), "quality_flag");
        EXPECT_EQ(nc.values("quality_flag")[3], 4.0) << "the record made to fail";
        EXPECT_EQ(nc.text("dT", "units"), "K");
        const std::string processing = nc.text("", "processing").value_or("(absent)");
        EXPECT_NE(processing.find("Processing: residual temperature and scattering correction (Slade et al. 2010)"),
                  std::string::npos)
            << processing;
        EXPECT_NE(processing.find("Processing: QARTOD-style flags"), std::string::npos) << processing;
        EXPECT_EQ(nc.text("", "scattering_correction").value_or("").rfind("residual temperature and scattering fit", 0),
                  0u);
    }

    d.do_bin = true;
    d.binning.points = 5;
    write_netcdf(d, path("binned.nc"), dated());
    netcdf_file nc(path("binned.nc"));
    const std::vector<std::string> variables = nc.variables();
    EXPECT_EQ(std::count(variables.begin(), variables.end(), "quality_flag"), 0) << "bins have no flags of their own";
    EXPECT_EQ(nc.text("a", "cell_methods"), "time: mean");
    EXPECT_EQ(nc.text("a", "ancillary_variables"), "sd_a n");
    EXPECT_EQ(nc.text("sd_c", "cell_methods"), "time: standard_deviation");
    EXPECT_EQ(nc.text("sd_dT", "units"), "K");
    EXPECT_EQ(nc.text("n", "standard_name"), "number_of_observations");
    const std::vector<double> n = nc.values("n");
    // Every 5 records, the last bin what is left.
    ASSERT_EQ(n.size(), (d.records.size() + 4) / 5);
    EXPECT_EQ(n.front(), 5.0);
    EXPECT_EQ(n.back(), double(d.records.size() - 5 * (n.size() - 1)));
    EXPECT_NE(nc.text("", "processing").value_or("").find("Processing: binned every 5 records, mean per bin"),
              std::string::npos);
    EXPECT_NE(nc.text("", "processing_level").value_or("").find("; binned"), std::string::npos);
}

TEST_F(NetcdfWriter, VariablesAreCompressedAndChunkedByTime) {
    HYP_Data d;
    import(d, "hyp");
    write_netcdf(d, path("data.nc"), dated());
    netcdf_file nc(path("data.nc"));
    for (const char* name : {"a", "c", "time", "meter_time"}) {
        SCOPED_TRACE(name);
        const int var = nc.variable(name);
        int shuffle = 0, deflate = 0, level = 0;
        ASSERT_EQ(nc_inq_var_deflate(nc.id(), var, &shuffle, &deflate, &level), NC_NOERR);
        EXPECT_TRUE(shuffle);
        EXPECT_TRUE(deflate);
        EXPECT_EQ(level, 1);
        int storage = 0;
        std::size_t chunks[2] = {0, 0};
        ASSERT_EQ(nc_inq_var_chunking(nc.id(), var, &storage, chunks), NC_NOERR);
        EXPECT_EQ(storage, NC_CHUNKED);
        EXPECT_EQ(chunks[0], 256u) << "records per chunk";
        if (name[1] == '\0') {
            EXPECT_EQ(chunks[1], d.a_wl.size()) << "a whole spectrum per record";
        }
    }
}

// The chunks of a and c are shuffled and deflated beside the library: the
// library reads from them the very numbers it writes itself, uncompressed, to
// the last bit, in doubles and in floats, however the rows fill the chunks.
TEST_F(NetcdfWriter, CompressedSpectraHoldTheSameBitsAsUncompressed) {
    HYP_Data d;
    import(d, "hyp");
    correct_everything(d);
    d.records[5].a[2] = std::numeric_limits<double>::quiet_NaN();
    const auto bits = [](const std::vector<double>& values) {
        std::vector<std::uint64_t> out(values.size());
        std::memcpy(out.data(), values.data(), values.size() * sizeof(double));
        return out;
    };
    for (const bool float32 : {false, true}) {
        netcdf_options plain = dated();
        plain.float32 = float32;
        plain.deflate_level = 0;
        write_netcdf(d, path("plain.nc"), plain);
        const netcdf_file expected(path("plain.nc"));
        for (const std::size_t chunk_records : {std::size_t{1}, std::size_t{7}, std::size_t{61}, std::size_t{256}}) {
            for (const bool shuffle : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "float32 " << float32 << ", " << chunk_records
                                                << " records a chunk, shuffle " << shuffle);
                netcdf_options packed = plain;
                packed.deflate_level = 1;
                packed.shuffle = shuffle;
                packed.chunk_records = chunk_records;
                write_netcdf(d, path("packed.nc"), packed);
                const netcdf_file nc(path("packed.nc"));
                int shuffled = 0, deflated = 0, level = 0;
                ASSERT_EQ(nc_inq_var_deflate(nc.id(), nc.variable("a"), &shuffled, &deflated, &level), NC_NOERR);
                EXPECT_EQ(shuffled != 0, shuffle);
                EXPECT_TRUE(deflated);
                for (const char* name : {"a", "c", "time", "temperature", "external_temperature"})
                    EXPECT_EQ(bits(nc.values(name)), bits(expected.values(name))) << name;
                EXPECT_LT(std::filesystem::file_size(path("packed.nc")), std::filesystem::file_size(path("plain.nc")))
                    << "compressed";
            }
        }
    }
}

// The meter's temperatures go into the file as the decoder gave them, and a
// file read back has its external temperature as the onboard source's.
TEST_F(NetcdfWriter, MeterTemperaturesAreKeptAndReadBack) {
    HYP_Data d;
    import(d, "hyp");
    ASSERT_EQ(d.record_checks.size(), d.records.size());
    write_netcdf(d, path("data.nc"), dated());
    const netcdf_file nc(path("data.nc"));
    const std::vector<double> inside = nc.values("internal_temperature"), outside = nc.values("external_temperature");
    ASSERT_EQ(outside.size(), d.records.size());
    for (std::size_t r = 0; r < d.records.size(); ++r) {
        EXPECT_EQ(inside[r], static_cast<double>(d.record_checks[r].internal_temp)) << r;
        EXPECT_EQ(outside[r], static_cast<double>(d.record_checks[r].external_temp)) << r;
    }
    EXPECT_EQ(nc.text("external_temperature", "units"), "degree_Celsius");

    HYP_Data back;
    read_netcdf(path("data.nc"), back);
    ASSERT_TRUE(back.onboard_temperatures);
    ASSERT_EQ(back.record_checks.size(), d.records.size());
    for (std::size_t r = 0; r < d.records.size(); ++r) {
        EXPECT_EQ(back.record_checks[r].external_temp, d.record_checks[r].external_temp) << r;
        EXPECT_EQ(back.onboard_per_line.rows[r].temp, static_cast<double>(d.record_checks[r].external_temp)) << r;
    }

    // The nine-channel meter has no external sensor: no such variable.
    HYP_Data flt;
    import(flt, "flt");
    write_netcdf(flt, path("flt.nc"), dated());
    const std::vector<std::string> variables = netcdf_file(path("flt.nc")).variables();
    EXPECT_EQ(std::count(variables.begin(), variables.end(), "external_temperature"), 0);
}

// Chunks of 7 records: the counts of the example's records span several
// chunks, the last one short, each written from its own rows of the store.
TEST_F(NetcdfWriter, RawCountsAreWrittenChunkByChunkAndLeftOutOfBins) {
    for (const char* model : {"hyp", "flt"}) {
        SCOPED_TRACE(model);
        HYP_Data d;
        record_counts counts;
        import_raw_capture(examples + "/" + model + "_example.dev", examples + "/" + model + "_example.bin", d, {},
                           &counts);
        ASSERT_GT(d.records.size(), 14u);
        ASSERT_NE(d.records.size() % 7, 0u);
        ASSERT_EQ(counts.rows(), d.records.size());
        netcdf_options options = dated();
        options.chunk_records = 7;
        options.raw_counts = &counts;
        write_netcdf(d, path("counts.nc"), options);
        {
            const netcdf_file nc(path("counts.nc"));
            const std::pair<const char*, const std::vector<std::int32_t>*> stored[] = {
                {"a_signal_counts", &counts.a_signal},
                {"a_reference_counts", &counts.a_reference},
                {"c_signal_counts", &counts.c_signal},
                {"c_reference_counts", &counts.c_reference}};
            for (const auto& [name, rows] : stored) {
                const std::vector<double> values = nc.values(name);
                ASSERT_EQ(values.size(), rows->size()) << name;
                for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], (*rows)[i]) << name << " " << i;
            }
        }

        // A bin is no record of the meter's: no counts in a binned file.
        d.do_bin = true;
        d.binning.points = 5;
        write_netcdf(d, path("binned.nc"), options);
        for (const std::string& name : netcdf_file(path("binned.nc")).variables())
            EXPECT_EQ(name.find("_counts"), std::string::npos) << name;
        d.do_bin = false;

        // Counts of other records than these: refused before the file is made.
        record_counts fewer = counts;
        fewer.c_reference.resize(fewer.c_reference.size() - counts.c_channels);
        options.raw_counts = &fewer;
        EXPECT_EQ(testing::failure_of([&] { write_netcdf(d, path("fewer.nc"), options); }),
                  "The raw counts do not match the records.");
        EXPECT_FALSE(std::filesystem::exists(path("fewer.nc")));
    }
}

TEST_F(NetcdfWriter, RefusalsLeaveNoFileBehind) {
    HYP_Data empty;
    EXPECT_EQ(testing::failure_of([&] { write_netcdf(empty, path("empty.nc"), dated()); }),
              "There is nothing to save: the data set has no wavelengths.  Open a data file or acquire first.");
    EXPECT_FALSE(std::filesystem::exists(path("empty.nc")));

    HYP_Data d;
    import(d, "hyp");
    EXPECT_EQ(testing::failure_of([&] { write_netcdf(d, unwritable_path(), dated()); }),
              "Unable to open file for saving.  Is this file opened in another program?");

    // A record short of values: refused before the file is made, as the text
    // writers refuse it.
    hyp_data shorter = d.records[5];
    shorter.c.pop_back();
    d.records.replace(5, shorter);
    EXPECT_EQ(testing::failure_of([&] { write_netcdf(d, path("short.nc"), dated()); }),
              "Line 5 has fewer values than there are wavelengths.");
    EXPECT_FALSE(std::filesystem::exists(path("short.nc")));

    // A correction that fails half-way (no temperature row for a record)
    // takes the unfinished file away.
    HYP_Data c;
    import(c, "hyp");
    c.do_temp = true;
    c.temp_source = 3;  // the onboard sensor
    ASSERT_TRUE(c.onboard_temperatures);
    c.onboard_per_line.rows.resize(c.onboard_per_line.rows.size() / 2);  // rows for the first half only
    const std::string text = testing::failure_of([&] { write_netcdf(c, path("half.nc"), dated()); });
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(std::filesystem::exists(path("half.nc"))) << text;
}

}  // namespace
}  // namespace brinmar
