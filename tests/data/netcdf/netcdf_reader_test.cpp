// SPDX-License-Identifier: GPL-3.0-or-later
// Brinmar reads its own NetCDF files: written, read back, written as text,
// they give the very text file written from the data directly.

#include "data/netcdf/netcdf_reader.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdint>
#include <string>

#include "../writer_fixtures.h"
#include "data/netcdf/netcdf_writer.h"
#include "data/raw_capture_import.h"

namespace brinmar {
namespace {

// Root of the example captures; each case picks its .dev/.bin pair from it by model name, as in
// "hyp_example.dev".
const std::string examples = BRINMAR_EXAMPLES_DIR;

// 2026-06-01 08:00:00 UTC: 20,605 days from 1970-01-01 and 8 hours.
constexpr std::int64_t june_1_2026_0800 = 20605LL * 86400 + 8 * 3600;

class NetcdfReader : public testing::writer_test {};

// Each case writes the text file straight from the imported data, then through NetCDF and back,
// and requires the two texts to match character for character.
TEST_F(NetcdfReader, CalibratedFileReadBackWritesTheSameTextFile) {
    const struct {
        const char* model;
        bool float32;
    } cases[] = {{"hyp", false}, {"flt", false}, {"hyp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.float32 ? ", float32" : ""));
        const std::string model = c.model;
        HYP_Data written;
        import_raw_capture(examples + "/" + model + "_example.dev", examples + "/" + model + "_example.bin", written);
        // Only the float32 case rounds. Without it, the direct text would keep digits that a float
        // variable drops, and the two files would differ.
        if (c.float32) {
            // What float32 keeps is what the text must hold: the values
            // rounded to floats first.
            for (std::size_t i = 0; i < written.records.size(); ++i) {
                // Each record is copied, changed and put back with replace, rather than edited in
                // place.
                hyp_data r = written.records[i];
                for (double& v : r.a) v = static_cast<float>(v);
                for (double& v : r.c) v = static_cast<float>(v);
                written.records.replace(i, r);
            }
        }
        // The start is tied to a meter time 250 ms after the first record. For a first record at T
        // ms, meter_ms is T + 250, so the round trip must also keep a start that does not fall on
        // a record.
        written.start = meter_clock_start{june_1_2026_0800, written.records.front().time + 250.0};
        written.write_raw_text(path("direct.dat"));
        netcdf_options options;
        options.corrected = false;
        options.float32 = c.float32;
        // The writer gets the same instant and meter time as written.start, which is why the
        // read-back start can be compared with it for equality.
        options.start = acquisition_start{june_1_2026_0800, written.start->meter_ms, "the start line"};
        write_netcdf(written, path("data.nc"), options);

        ASSERT_TRUE(is_netcdf_file(path("data.nc")));
        // The check has to tell the two formats apart, or load_data_file could send the text file
        // to the wrong reader.
        ASSERT_FALSE(is_netcdf_file(path("direct.dat")));
        HYP_Data read;
        load_data_file(read, path("data.nc"));
        EXPECT_EQ(read.kind, written.kind);
        EXPECT_FALSE(read.is_processed);
        EXPECT_EQ(read.serial, written.serial);
        EXPECT_EQ(read.header_lines, written.header_lines);
        EXPECT_EQ(read.start, written.start) << "the start and the meter's time then";
        ASSERT_EQ(read.record_checks.size(), written.records.size());
        EXPECT_EQ(read.record_checks[3].internal_temp, written.record_checks[3].internal_temp);
        read.write_raw_text(path("again.dat"));
        // Comparing whole files covers header lines, number formatting and every record at once.
        EXPECT_TRUE(testing::file_text(path("again.dat")) == testing::file_text(path("direct.dat")))
            << "the text file of the NetCDF file differs from the one written directly";
    }
}

// corrected is left at its default here, and with a constant-temperature correction the reader
// must mark the data as processed.
TEST_F(NetcdfReader, CorrectedFileIsReadAsProcessedData) {
    HYP_Data written;
    import_raw_capture(examples + "/hyp_example.dev", examples + "/hyp_example.bin", written);
    written.do_temp = true;
    written.const_temp = 12;
    netcdf_options options;
    options.start = acquisition_start{june_1_2026_0800, std::nullopt, "given"};
    write_netcdf(written, path("corrected.nc"), options);

    HYP_Data read;
    load_data_file(read, path("corrected.nc"));
    EXPECT_TRUE(read.is_processed);
    EXPECT_EQ(read.kind, HYP_Data::processed_kind);
    ASSERT_EQ(read.records.size(), written.records.size());
    // The expected values come from correcting the original record with the same settings used for
    // the file.
    const hyp_data expected = written.correct_one_line(7);
    EXPECT_EQ(read.records[7].a, expected.a);
    // No correction acts on them again, whatever is switched on.
    read.do_temp = true;
    // 30 differs from the 12 used when writing, so a second correction would change a.
    read.const_temp = 30;
    EXPECT_EQ(read.correct_one_line(7).a, expected.a);
}

TEST_F(NetcdfReader, OtherFilesAreRefused) {
    // A NetCDF file of somebody else's: one variable, none of Brinmar's.
    int id = -1, dim = -1, var = -1;
    // NC_CLOBBER replaces a file left by an earlier run.
    ASSERT_EQ(nc_create(path("other.nc").c_str(), NC_NETCDF4 | NC_CLOBBER, &id), NC_NOERR);
    ASSERT_EQ(nc_def_dim(id, "x", 3, &dim), NC_NOERR);
    ASSERT_EQ(nc_def_var(id, "x", NC_DOUBLE, 1, &dim, &var), NC_NOERR);
    ASSERT_EQ(nc_close(id), NC_NOERR);
    // The format check passes for this foreign file, so the refusal below must come from
    // load_data_file looking at the variables.
    ASSERT_TRUE(is_netcdf_file(path("other.nc")));
    HYP_Data read;
    EXPECT_EQ(testing::failure_of([&] { load_data_file(read, path("other.nc")); }),
              "File does not appear to be an HYP or FLT file.");
    EXPECT_EQ(testing::failure_of([&] { read_netcdf(path("missing.nc"), read); }), "Unable to open file.");
    // A path that does not exist gives false here, whereas read_netcdf fails on it.
    EXPECT_FALSE(is_netcdf_file(path("missing.nc")));
}

}  // namespace
}  // namespace brinmar
