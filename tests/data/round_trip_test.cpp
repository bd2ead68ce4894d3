/*
 * Checks that what the data set's writers put on disk (raw text, continuous saving, selected
 * lines, processed files, water calibration files and device files) is read back by load_file with
 * its values, wavelengths and header lines, to the ten significant digits a data file keeps. Each
 * test builds a repeatable synthetic acquisition from both example device files and writes it
 * under the fixture's path. It then loads the result into a fresh or the same HYP_Data and
 * compares. expect_digits and expect_records do the comparing. mean_of gives the per-channel means
 * that water blanks and rewritten device offsets are checked against.
 */
#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "reader_fixtures.h"

namespace brinmar {
namespace {

// Directory of the example device files, given to the build as a preprocessor definition; device()
// joins file names onto it.
const std::string examples = BRINMAR_EXAMPLES_DIR;

// Parses the named example device file anew on every call and returns it by value, so each test
// and each loop turn works on its own copy.
devfile device(const std::string& name) {
    devfile dev;
    dev.parse(examples + "/" + name);
    return dev;
}

// A data set as an acquisition with this device file leaves it: the device
// file's wavelengths, lines and (nine-channel) column order, and `count`
// records of values with more digits than a file keeps, over several orders
// of magnitude.
HYP_Data acquisition(const devfile& dev, std::size_t count) {
    HYP_Data d;
    // Device model 0 makes a continuous-spectrum data set; any other model makes a nine-channel
    // one.
    d.kind = dev.model == 0 ? HYP_Data::hyp_kind : HYP_Data::flt_kind;
    d.a_wl.assign(dev.a_wl.begin(), dev.a_wl.end());
    d.c_wl.assign(dev.c_wl.begin(), dev.c_wl.end());
    d.header_lines.assign(dev.lines.begin(), dev.lines.end());
    // Only the nine-channel model carries column orders and kinds; for model 0 they stay empty, so
    // the round-trip checks on them compare empty deques.
    if (dev.model == 1) {
        d.a_order.assign(dev.a_order.begin(), dev.a_order.end());
        d.c_order.assign(dev.c_order.begin(), dev.c_order.end());
        d.column_kinds.assign(dev.column_kinds.begin(), dev.column_kinds.end());
    }
    d.serial = dev.serial;
    d.assign_ts_coefficients();
    // set_scat_ref needs the wavelengths, which is why it comes after the assignments above;
    // without them it throws a failure.
    d.set_scat_ref(715);

    // Seeded from the record count and channel count, so a given device and size always yields the
    // same values and a failing test repeats exactly.
    std::mt19937 random(count + d.a_wl.size());
    // The range dips below zero so that signs are carried through the round trip as well.
    std::uniform_real_distribution<double> value(-0.05, 3.0);
    // Cycled by (i + k) % 5 for a and (i + 2k) % 5 for c, so each record mixes plain values with
    // tiny and large ones; e.g. record 0 scales a channel 3 by 1e-7 and a channel 4 by 1234.5,
    // while its c channel 3 (index 6 % 5 = 1) is scaled by 1.
    const double scales[] = {1.0, 1.0, 1.0, 1e-7, 1234.5};
    for (std::size_t i = 0; i < count; ++i) {
        hyp_data r;
        // Ten hours in milliseconds, 250 ms apart, plus a third of a millisecond, so each time
        // needs all ten significant digits: 36000000.333... is kept as 36000000.33.
        r.time = 36000000.0 + 250.0 * static_cast<double>(i) + 1.0 / 3.0;
        for (std::size_t k = 0; k < d.a_wl.size(); ++k) r.a.push_back(value(random) * scales[(i + k) % 5]);
        for (std::size_t k = 0; k < d.c_wl.size(); ++k) r.c.push_back(value(random) * scales[(i + 2 * k) % 5]);
        d.records.push_back(r);
    }
    return d;
}

// Equal to what a file with `digits` significant digits keeps.
void expect_digits(double actual, double expected, int digits, const std::string& what) {
    // Half a unit in the last kept digit, relative to the expected value, with 1e-15 more for
    // double rounding; e.g. 10 digits and expected 2.0 allow 1e-9. An expected 0 allows no
    // difference at all.
    const double bound = (0.5 * std::pow(10.0, 1 - digits) + 1e-15) * std::abs(expected);
    EXPECT_LE(std::abs(actual - expected), bound) << what << ": " << actual << " for " << expected;
}

// Compares the time and every a and c value to ten digits. ASSERT_EQ on a size returns from this
// helper only, so one bad record stops the rest of its comparisons here.
void expect_records(const record_store& actual, const std::vector<hyp_data>& expected,
                    const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string at = "record " + std::to_string(i);
        expect_digits(actual[i].time, expected[i].time, 10, at + " time");
        ASSERT_EQ(actual[i].a.size(), expected[i].a.size()) << at;
        ASSERT_EQ(actual[i].c.size(), expected[i].c.size()) << at;
        // The a and c channels are walked with one index, over the number of a channels.
        for (std::size_t k = 0; k < expected[i].a.size(); ++k) {
            expect_digits(actual[i].a[k], expected[i].a[k], 10, at + " a" + std::to_string(k));
            expect_digits(actual[i].c[k], expected[i].c[k], 10, at + " c" + std::to_string(k));
        }
    }
}

// Copies the records into a vector, the form expect_records takes its expected side in.
std::vector<hyp_data> all_of(const HYP_Data& d) { return {d.records.begin(), d.records.end()}; }

// Reads in binary so line ends are compared byte for byte; a file that does not open gives an
// empty string.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Per channel, the mean over records first to last - 1.
struct means {
    std::vector<double> a, c;
};
// Sums each channel over records [first, last) and divides by their count; every call here passes
// a non-empty range.
means mean_of(const HYP_Data& d, std::size_t first, std::size_t last) {
    means m{std::vector<double>(d.a_wl.size()), std::vector<double>(d.c_wl.size())};
    for (std::size_t i = first; i < last; ++i) {
        for (std::size_t k = 0; k < m.a.size(); ++k) m.a[k] += d.records[i].a[k];
        for (std::size_t k = 0; k < m.c.size(); ++k) m.c[k] += d.records[i].c[k];
    }
    for (double& v : m.a) v /= static_cast<double>(last - first);
    for (double& v : m.c) v /= static_cast<double>(last - first);
    return m;
}

using RoundTrip = testing::file_test;

// Raw text written from an acquisition must load back with its values, device settings and header
// lines. Written again from the loaded data, it must give the same bytes, so loading keeps
// everything the writer uses.
TEST_F(RoundTrip, RawTextOfAnAcquisitionReadsBackWholeAndWritesTheSameFile) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        const devfile dev = device(name);
        HYP_Data acquired = acquisition(dev, 40);
        const std::string first = path("first.dat");
        acquired.write_raw_text(first);

        HYP_Data loaded;
        // The second argument false loads the file as data; the water tests below pass true to
        // load it as a water calibration.
        loaded.load_file(first, false);
        expect_records(loaded.records, all_of(acquired), name);
        EXPECT_EQ(loaded.kind, acquired.kind);
        EXPECT_EQ(loaded.a_wl, acquired.a_wl);
        EXPECT_EQ(loaded.c_wl, acquired.c_wl);
        EXPECT_EQ(loaded.a_order, acquired.a_order);
        EXPECT_EQ(loaded.c_order, acquired.c_order);
        EXPECT_EQ(loaded.column_kinds, acquired.column_kinds);
        EXPECT_EQ(loaded.serial, dev.serial);
        // Compared at float precision, the precision the device file's temperature is held at.
        EXPECT_FLOAT_EQ(static_cast<float>(loaded.factory_temp), dev.factory_temp);
        EXPECT_EQ(loaded.num_wl, static_cast<int>(dev.a_wl.size()));
        // Loading gives one on-board row per record.
        EXPECT_EQ(loaded.onboard_per_line.rows.size(), acquired.records.size());
        // Every device line the writer wrote comes back.
        const std::size_t written = dev.model == 0 ? dev.lines.size() - 2 : dev.lines.size();
        // The loaded header may hold more lines than the device lines written, so only the first
        // `written` are compared.
        ASSERT_GE(loaded.header_lines.size(), written);
        for (std::size_t i = 0; i < written; ++i) EXPECT_EQ(loaded.header_lines[i], dev.lines[i]) << "line " << i;

        const std::string second = path("second.dat");
        loaded.write_raw_text(second);
        // Byte equality also covers number formatting and line ends.
        EXPECT_EQ(bytes_of(second), bytes_of(first));
    }
}

TEST_F(RoundTrip, ContinuousSavingAndSelectedLinesReadBack) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        HYP_Data acquired = acquisition(device(name), 30);
        const std::vector<hyp_data> all = all_of(acquired);

        // Two ticks: the first 12 records, then the rest.
        HYP_Data live = acquisition(device(name), 0);
        live.records.assign(all.begin(), all.begin() + 12);
        live.start_cont_saving(path("live.dat"));
        // The first append writes records 0 to 11; after the list grows to 30, the second writes
        // only the 18 new ones.
        live.append_cont_saving();
        live.records.assign(all.begin(), all.end());
        live.append_cont_saving();
        // Closing flushes the stream, so load_file sees every line.
        live.cont_stream.close();
        HYP_Data from_live;
        from_live.load_file(path("live.dat"), false);
        expect_records(from_live.records, all, std::string(name) + ", continuous saving");

        // No correction switched on: the selected lines as stored, in list order.
        acquired.write_selected(path("selected.dat"), {7, 2, 29});
        HYP_Data selected;
        selected.load_file(path("selected.dat"), false);
        expect_records(selected.records, {all[7], all[2], all[29]}, std::string(name) + ", selected lines");
    }
}

// A processed file with merged CTD values must load back as processed data, with the CTD
// temperature and pressure in its per-line rows.
TEST_F(RoundTrip, ProcessedFilesReadBackWithTheirCtdColumns) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        HYP_Data acquired = acquisition(device(name), 25);
        for (int i = 0; i < 5; ++i)
            acquired.ctd_file.rows.push_back({36000000.0 + 1500.0 * i, 2.5 * i + 0.123456789, 34.25, 12.0 + i / 7.0});
        // Fills ctd_per_line, one row per record, which the comparison below reads.
        acquired.merge_ctd();
        acquired.write_processed(path("processed.dat"), true, false);

        HYP_Data loaded;
        loaded.load_file(path("processed.dat"), false);
        EXPECT_EQ(loaded.kind, HYP_Data::processed_kind);
        EXPECT_TRUE(loaded.is_processed);
        EXPECT_EQ(loaded.a_wl, acquired.a_wl);
        EXPECT_EQ(loaded.c_wl, acquired.c_wl);
        expect_records(loaded.records, all_of(acquired), name);
        ASSERT_EQ(loaded.onboard_per_line.rows.size(), acquired.records.size());
        for (std::size_t i = 0; i < acquired.records.size(); ++i) {
            const std::string at = "row " + std::to_string(i);
            // The CTD columns of a processed file come back in onboard_per_line and are checked
            // against the merged rows written.
            expect_digits(loaded.onboard_per_line.rows[i].temp, acquired.ctd_per_line.rows[i].temp, 10, at);
            expect_digits(loaded.onboard_per_line.rows[i].pres, acquired.ctd_per_line.rows[i].pres, 10, at);
        }

        // Its values carry their corrections: not written as processed again.
        EXPECT_THROW(loaded.write_processed(path("again.dat"), false, false), failure);
    }
}

// The tab fields of a line, the empty field after the last tab left out.
std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        fields.push_back(line.substr(at, tab - at));
    if (at < line.size()) fields.push_back(line.substr(at));
    return fields;
}

// Every processed file (both models; a water calibration loaded or not; the
// CTD merged or not; the whole data set or a chunk of selected records with
// a correction on) has one title per column, the time first, and reads back
// as processed data holding the corrected values, which no correction
// touches again.
TEST_F(RoundTrip, EveryProcessedFileTitlesEachColumnAndReadsBackItsValues) {
    // Sixteen combinations: two models times water, CTD and chunk each on or off.
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        for (const bool water : {false, true}) {
            for (const bool ctd : {false, true}) {
                for (const bool chunk : {false, true}) {
                    const std::string at = std::string(name) + (water ? ", water" : "") + (ctd ? ", CTD" : "") +
                                           (chunk ? ", chunk" : ", whole");
                    SCOPED_TRACE(at);
                    HYP_Data d = acquisition(device(name), 12);
                    if (water) {
                        // A water calibration from records 3 to 5 at 19.5 degrees, loaded back
                        // with true so it becomes this data set's blank.
                        d.write_water_file(path("pure.wcf"), {3, 4, 5}, 19.5);
                        d.load_file(path("pure.wcf"), true);
                        d.do_water = true;
                    }
                    if (ctd) {
                        for (int i = 0; i < 4; ++i) d.ctd_file.rows.push_back({36000000.0 + 1000.0 * i, 1.0 + i, 33.5, 12.5});
                        d.ctd_file.file_name = "cast.ctd";
                        d.merge_ctd();
                    }
                    // A constant-temperature correction is switched on in every case, so the
                    // written values differ from the stored ones.
                    d.do_temp = true;
                    d.const_temp = 14.25;
                    // The chunk's lines are ascending, so the index-order loop below builds the
                    // expected records in the order the file holds them.
                    const std::vector<int> lines = chunk ? std::vector<int>{2, 7, 8} : std::vector<int>{};
                    if (chunk)
                        d.write_selected(path("out.dat"), lines);
                    else
                        d.write_processed(path("out.dat"), true, false);

                    std::ifstream in(path("out.dat"));
                    std::vector<std::string> file_lines;
                    for (std::string line; std::getline(in, line);) file_lines.push_back(line);
                    // The title row is the first line that starts with "Time(ms)" and a tab; rfind
                    // from position 0 tests only the prefix.
                    const auto titles = std::find_if(file_lines.begin(), file_lines.end(), [](const std::string& l) {
                        return l.rfind("Time(ms)\t", 0) == 0;
                    });
                    ASSERT_NE(titles, file_lines.end());
                    const std::size_t columns = tab_fields(*titles).size();
                    // Time, the c and a channels, and temp, saln, pres when merged.
                    EXPECT_EQ(columns, 1 + 2 * d.a_wl.size() + (ctd ? 3 : 0));
                    for (auto line = titles + 1; line != file_lines.end(); ++line)
                        EXPECT_EQ(tab_fields(*line).size(), columns) << *line;
                    if (water) {
                        // The sixth header line of a processed file names the water file it
                        // subtracted.
                        EXPECT_EQ(file_lines[5], "Water file: " + path("pure.wcf"));
                    }

                    std::vector<hyp_data> corrected;
                    // Expected values are what correct_one_line gives for each record written.
                    for (std::size_t i = 0; i < d.records.size(); ++i)
                        if (!chunk || std::count(lines.begin(), lines.end(), static_cast<int>(i)))
                            corrected.push_back(d.correct_one_line(static_cast<int>(i)));
                    HYP_Data back;
                    back.load_file(path("out.dat"), false);
                    EXPECT_TRUE(back.is_processed);
                    expect_records(back.records, corrected, at);
                    // A different constant temperature must not alter loaded processed values,
                    // since they are marked as already corrected.
                    back.do_temp = true;
                    back.const_temp = 30.0;
                    expect_digits(back.correct_one_line(0).a[0], corrected[0].a[0], 10, "no second correction");
                }
            }
        }
    }
}

// A water calibration file written from some records must load back as a blank holding their
// per-channel means. A data file loaded as water must give the means of all its records.
TEST_F(RoundTrip, WaterFilesBecomeTheBlankOfTheirMeans) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        HYP_Data acquired = acquisition(device(name), 20);
        acquired.write_raw_text(path("cast.dat"));
        HYP_Data loaded;
        loaded.load_file(path("cast.dat"), false);

        // A water calibration file of records 5 to 14.
        std::vector<int> clean;
        for (int i = 5; i < 15; ++i) clean.push_back(i);
        loaded.write_water_file(path("pure.wcf"), clean, 19.75);
        // Kept to check that loading a water file leaves the data set's kind as it was.
        const int kind = loaded.kind;
        loaded.load_file(path("pure.wcf"), true);
        // The records remain after the water file is loaded, so the means are taken from them.
        const means of_clean = mean_of(loaded, 5, 15);
        EXPECT_EQ(loaded.kind, kind);
        EXPECT_EQ(loaded.water_file, path("pure.wcf"));
        EXPECT_EQ(loaded.water_temp, 19.75);
        ASSERT_EQ(loaded.water_a.size(), loaded.a_wl.size());
        ASSERT_EQ(loaded.water_c.size(), loaded.c_wl.size());
        for (std::size_t k = 0; k < of_clean.a.size(); ++k) {
            expect_digits(loaded.water_a[k], of_clean.a[k], 10, "a" + std::to_string(k));
            expect_digits(loaded.water_c[k], of_clean.c[k], 10, "c" + std::to_string(k));
        }

        // The whole data file as the blank.
        HYP_Data data;
        data.load_file(path("cast.dat"), false);
        // The same data file, loaded as data and then as water, becomes its own blank.
        data.load_file(path("cast.dat"), true);
        const means of_all = mean_of(data, 0, data.records.size());
        EXPECT_EQ(data.water_file, path("cast.dat"));
        // A plain data file carries no water temperature; -1 is what the blank gets then.
        EXPECT_EQ(data.water_temp, -1.0);
        for (std::size_t k = 0; k < of_all.a.size(); ++k) {
            // Twelve digits: the blank and these means come from the same loaded values.
            expect_digits(data.water_a[k], of_all.a[k], 12, "a" + std::to_string(k));
            expect_digits(data.water_c[k], of_all.c[k], 12, "c" + std::to_string(k));
        }
    }
}

// A water calibration joins the data set without taking its header: the
// instrument-style and device-file writers still have every line they need.
TEST_F(RoundTrip, AfterAWaterCalibrationTheInstrumentWritersStillWork) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        // Written from a temporary; only the file is needed afterwards.
        acquisition(device(name), 10).write_raw_text(path("cast.dat"));
        HYP_Data d;
        d.load_file(path("cast.dat"), false);
        d.write_water_file(path("pure.wcf"), {1, 2}, 18.5);
        d.load_file(path("pure.wcf"), true);

        // Without a correction switched on, the selected lines keep the instrument's header and
        // load back as raw, unprocessed data.
        d.write_selected(path("chunk.dat"), {3, 4});
        HYP_Data chunk;
        chunk.load_file(path("chunk.dat"), false);
        EXPECT_EQ(chunk.records.size(), 2u);
        EXPECT_FALSE(chunk.is_processed);

        // The device file writer must still produce a file that parses after the water calibration
        // was loaded.
        d.write_device_file(path("new.dev"), {3, 4});
        devfile written;
        EXPECT_NO_THROW(written.parse(path("new.dev")));
    }
}

// A device file written from records 2 to 5 must keep the model, serial, wavelengths and
// temperature tables, with each offset lowered by that channel's mean over those records.
TEST_F(RoundTrip, DeviceFileFromLoadedDataHasItsOffsetsLoweredByTheMeans) {
    for (const char* name : {"hyp_example.dev", "flt_example.dev"}) {
        SCOPED_TRACE(name);
        const devfile original = device(name);
        acquisition(original, 12).write_raw_text(path("cast.dat"));
        HYP_Data loaded;
        loaded.load_file(path("cast.dat"), false);
        loaded.write_device_file(path("new.dev"), {2, 3, 4, 5});
        const means clean = mean_of(loaded, 2, 6);

        devfile written;
        written.parse(path("new.dev"));
        EXPECT_EQ(written.model, original.model);
        EXPECT_EQ(written.serial, original.serial);
        EXPECT_EQ(written.a_wl, original.a_wl);
        EXPECT_EQ(written.c_wl, original.c_wl);
        EXPECT_EQ(written.temp_bins, original.temp_bins);
        EXPECT_EQ(written.temp_adjustments_a, original.temp_adjustments_a);
        EXPECT_EQ(written.temp_adjustments_c, original.temp_adjustments_c);
        ASSERT_EQ(written.a_offsets.size(), clean.a.size());
        for (std::size_t k = 0; k < clean.a.size(); ++k) {
            // Six significant digits: that is the precision the written offsets are checked to.
            expect_digits(written.a_offsets[k], original.a_offsets[k] - clean.a[k], 6, "a" + std::to_string(k));
            expect_digits(written.c_offsets[k], original.c_offsets[k] - clean.c[k], 6, "c" + std::to_string(k));
        }
    }
}

}  // namespace
}  // namespace brinmar
