// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's own temperatures as the last columns of a decoded text file:
// written only when asked, read back exactly as the decoder had them, and
// from then on the onboard temperature, the lag and the temperature flag work
// from the file as they do on the decoded records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/meter_temperature_columns.h"
#include "data/raw_capture_import.h"
#include "instrument/frame_encoder.h"
#include "instrument/number_text.h"
#include "instrument/record_encoder.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_of;
using testing::file_text;
using testing::lines_of;
using bytes = std::vector<std::uint8_t>;

constexpr const char* hyp_dev = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";  // bins 8.5 to 26.8 degrees C
constexpr const char* flt_dev = BRINMAR_EXAMPLES_DIR "/flt_example.dev";  // bins 10.1 to 26.5 degrees C
constexpr const char* announcement_tail = "; the meter's temperatures (degrees C) after the a and c columns";

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

// The file as it would be without the columns: the announcing line gone and
// the last `columns` fields of the title row and of every data line.
std::string without_meter_columns(const std::string& text, std::size_t columns) {
    std::string out;
    bool data = false;
    for (const std::string& line : lines_of(text)) {
        if (line.find(announcement_tail) != std::string::npos) continue;
        if (line.starts_with("Time(ms)")) data = true;
        if (!data) {
            out += line + "\n";
            continue;
        }
        std::vector<std::string> fields = fields_of(line);
        // Every value is followed by a tab: the last field is empty.
        fields.erase(fields.end() - 1 - static_cast<std::ptrdiff_t>(columns), fields.end() - 1);
        for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
        out += "\n";
    }
    return out;
}

class MeterTemperatures : public testing::writer_test {
protected:
    // Continuous-spectrum records whose internal and external temperatures
    // change from record to record; `hot` gets an internal temperature
    // beyond the device file's last bin.
    void write_hyp_capture(int records, int hot = -1) {
        devfile dev;
        dev.parse(hyp_dev);
        bytes stream;
        for (int i = 0; i < records; ++i) {
            hyp_record_values v;
            v.time_stamp = 250u * static_cast<std::uint32_t>(i);
            v.internal_temp = i == hot ? 30.0 : 17.0 + 0.013 * i;
            v.external_temp = 12.0 + 0.37 * std::sin(0.3 * i);
            v.a.assign(dev.a_wl.size(), 0.1 + 0.001 * i);
            v.c.assign(dev.c_wl.size(), 0.4 + 0.002 * i);
            const bytes r = encode_hyp_record(dev, v);
            stream.insert(stream.end(), r.begin(), r.end());
        }
        write_capture(stream);
    }

    void write_flt_capture(int frames, int hot_frame = -1) {
        devfile dev;
        dev.parse(flt_dev);
        bytes stream;
        for (int f = 0; f < frames; ++f) {
            flt_frame_values v;
            v.internal_temp = f == hot_frame ? 29.0 : 15.0 + 0.5 * f;
            for (std::size_t b = 0; b < 10; ++b) {
                v.time_words[b] = static_cast<std::uint16_t>(25 * (10 * f + static_cast<int>(b)));
                v.a[b].assign(9, 0.2 + 0.001 * static_cast<double>(b));
                v.c[b].assign(9, 0.5 + 0.001 * (10 * f + static_cast<int>(b)));
            }
            const bytes frame = encode_flt_frame(dev, v);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        write_capture(stream);
    }

    void write_capture(const bytes& stream) const {
        std::ofstream(capture(), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
    std::string capture() const { return path("capture.bin"); }

    // Decodes the capture to `name`, with or without the columns.
    std::string decode(const char* dev, const std::string& name, bool with_columns) const {
        HYP_Data d;
        d.write_meter_temperatures = with_columns;
        decode_raw_capture_to_text(dev, capture(), path(name), d);
        return path(name);
    }
};

TEST(MeterTemperaturesLine, SaysWhichColumnsInWhichOrder) {
    const std::string tail = announcement_tail;
    struct {
        const char* name;
        std::string line;
        std::optional<meter_temperature_columns> columns;  // nothing: not an announcing line
        std::string wrong_title;
    } cases[] = {
        {"both", "ExtTemp(C)\tIntTemp(C)\t" + tail, meter_temperature_columns{true, true}, ""},
        {"internal alone", "IntTemp(C)\t" + tail, meter_temperature_columns{false, true}, ""},
        {"with a CR of the other platform", "IntTemp(C)\t" + tail + "\r", meter_temperature_columns{false, true}, ""},
        {"blanks for tabs", "ExtTemp(C) IntTemp(C) " + tail, meter_temperature_columns{true, true}, ""},
        {"internal before external", "IntTemp(C)\tExtTemp(C)\t" + tail, meter_temperature_columns{}, "ExtTemp(C)"},
        {"twice", "IntTemp(C)\tIntTemp(C)\t" + tail, meter_temperature_columns{}, "IntTemp(C)"},
        {"another title", "Depth(m)\t" + tail, meter_temperature_columns{}, "Depth(m)"},
        {"no title", "\t" + tail, meter_temperature_columns{}, ""},
        {"another line", "1\t\t\t; acquisition bin size", std::nullopt, ""},
        {"the tail cut", "ExtTemp(C)\t; the meter's temperatures", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto said = read_meter_temperatures_line(c.line);
        ASSERT_EQ(said.has_value(), c.columns.has_value());
        if (!said) continue;
        EXPECT_EQ(said->columns, *c.columns);
        EXPECT_EQ(said->wrong_title, c.wrong_title);
    }
    for (const meter_temperature_columns columns : {meter_temperature_columns{true, true}, {false, true}}) {
        const auto said = read_meter_temperatures_line(meter_temperatures_line_text(columns));
        ASSERT_TRUE(said);
        EXPECT_EQ(said->columns, columns);
    }
}

// Decode -> file -> read gives each record the temperatures the decoder had,
// to the bit, and the file prints them as the ten-digit text of those values.
TEST_F(MeterTemperatures, RoundTripGivesTheDecodersTemperatures) {
    write_hyp_capture(40);
    HYP_Data decoded;
    import_raw_capture(hyp_dev, capture(), decoded);
    ASSERT_EQ(decoded.record_checks.size(), 40u);

    const std::string file = decode(hyp_dev, "meter.dat", true);
    HYP_Data read;
    read.load_file(file, false);
    ASSERT_EQ(read.records.size(), 40u);
    ASSERT_EQ(read.record_checks.size(), 40u);
    EXPECT_EQ(read.temp_bins, decoded.temp_bins);

    const std::vector<std::string> lines = lines_of(file_text(file));
    const std::size_t first_data = lines.size() - 40;
    const std::vector<std::string> titles = fields_of(lines[first_data - 1]);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[titles.size() - 3], "ExtTemp(C)");
    EXPECT_EQ(titles[titles.size() - 2], "IntTemp(C)");
    EXPECT_EQ(lines[first_data - 3], std::string("ExtTemp(C)\tIntTemp(C)\t") + announcement_tail);
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const decoder_check& want = decoded.record_checks[i];
        const decoder_check& got = read.record_checks[i];
        ASSERT_TRUE(std::isfinite(want.external_temp) && std::isfinite(want.internal_temp));
        EXPECT_EQ(got.external_temp, want.external_temp);
        EXPECT_EQ(got.internal_temp, want.internal_temp);
        EXPECT_EQ(got.lost_before, 0u);
        EXPECT_EQ(read.onboard_per_line.rows[i].temp, static_cast<double>(want.external_temp));
        const std::vector<std::string> fields = fields_of(lines[first_data + i]);
        ASSERT_EQ(fields.size(), 1 + 2 * read.a_wl.size() + 2 + 1);
        EXPECT_EQ(fields[fields.size() - 3], general_text(static_cast<double>(want.external_temp), 10));
        EXPECT_EQ(fields[fields.size() - 2], general_text(static_cast<double>(want.internal_temp), 10));
        EXPECT_EQ(static_cast<float>(std::strtod(fields[fields.size() - 3].c_str(), nullptr)), got.external_temp);
        EXPECT_EQ(static_cast<float>(std::strtod(fields[fields.size() - 2].c_str(), nullptr)), got.internal_temp);
    }
}

// The onboard source corrects a file with the columns as it corrects the
// decoded records themselves.
TEST_F(MeterTemperatures, OnboardCorrectionFromTheFileEqualsTheOneOnTheDecodedRecords) {
    write_hyp_capture(30);
    HYP_Data decoded;
    import_raw_capture(hyp_dev, capture(), decoded);
    const std::string file = decode(hyp_dev, "meter.dat", true);
    HYP_Data read, same_records, at_zero;
    for (HYP_Data* d : {&read, &same_records, &at_zero}) d->load_file(file, false);
    ASSERT_TRUE(decoded.onboard_temperatures);
    ASSERT_TRUE(read.onboard_temperatures);
    for (HYP_Data* d : {&decoded, &read, &same_records, &at_zero}) {
        d->do_temp = true;
        d->temp_source = 3;
        d->const_temp = 0.0;
    }
    // The device file gives the factory temperature in single precision, the
    // file's header to six digits: the comparison with the decoded records
    // takes the same one.
    decoded.factory_temp = read.factory_temp;
    // The same records (the file's, printed to ten digits) under the
    // decoder's temperatures: the same corrected values to the bit.
    same_records.onboard_per_line = decoded.onboard_per_line;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const hyp_data from_file = read.correct_one_line(i);
        EXPECT_EQ(from_file.a, same_records.correct_one_line(i).a);
        EXPECT_EQ(from_file.c, same_records.correct_one_line(i).c);
        const hyp_data direct = decoded.correct_one_line(i);
        for (std::size_t k = 0; k < from_file.a.size(); ++k) {
            EXPECT_NEAR(from_file.a[k], direct.a[k], 1e-9);
            EXPECT_NEAR(from_file.c[k], direct.c[k], 1e-9);
        }
    }
    // Not the output of 0 degrees: the temperature is really taken.
    at_zero.temp_source = 1;
    EXPECT_GT(std::abs(read.correct_one_line(0).a.back() - at_zero.correct_one_line(0).a.back()), 1e-3);
    // The series the plots draw agree with the lines.
    const std::deque<double> series = read.corrected_series(5, true);
    EXPECT_EQ(series[7], read.correct_one_line(7).a[5]);
}

// Off (the default), decoding writes what it always wrote: the file with the
// columns less its announcing line and its last columns, byte for byte.
TEST_F(MeterTemperatures, WithoutTheOptionTheFileIsTheFileWithoutTheColumns) {
    struct {
        const char* name;
        const char* dev;
        std::size_t columns;
    } cases[] = {{"continuous-spectrum", hyp_dev, 2}, {"nine-channel", flt_dev, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dev == hyp_dev) {
            write_hyp_capture(9000);  // batches of 4096 meet inside the file
        } else {
            write_flt_capture(5);
        }
        const std::string plain = file_text(decode(c.dev, "plain.dat", false));
        const std::string with_columns = file_text(decode(c.dev, "meter.dat", true));
        EXPECT_EQ(plain.find(announcement_tail), std::string::npos);
        EXPECT_EQ(plain.find("Temp(C)"), std::string::npos);
        std::string expected = without_meter_columns(with_columns, c.columns);
        // The nine-channel files have no title row without the columns.
        if (c.dev == flt_dev) {
            const auto titles = expected.find("Time(ms)");
            ASSERT_NE(titles, std::string::npos);
            expected.erase(titles, expected.find('\n', titles) + 1 - titles);
        }
        EXPECT_TRUE(plain == expected);
        // And as the whole import writes it without the columns.
        HYP_Data whole;
        import_raw_capture(c.dev, capture(), whole);
        whole.write_raw_text(path("whole.dat"));
        EXPECT_TRUE(file_text(path("whole.dat")) == plain);
    }
}

// Without the columns the onboard source and the onboard lag stay refused,
// and the temperature flag has nothing to judge; with them both work.
TEST_F(MeterTemperatures, OnlyTheColumnsGiveTheOnboardSourceAndTheTemperatureFlag) {
    write_hyp_capture(12, 4);
    HYP_Data decoded;
    import_raw_capture(hyp_dev, capture(), decoded);
    const std::vector<std::uint8_t> decoded_flags = decoded.record_flags();
    ASSERT_EQ(decoded_flags[4], flag_suspect) << "compensated beyond the last bin";

    HYP_Data plain;
    plain.load_file(decode(hyp_dev, "plain.dat", false), false);
    EXPECT_FALSE(plain.onboard_temperatures);
    EXPECT_TRUE(plain.record_checks.empty());
    EXPECT_EQ(plain.record_flags()[4], flag_pass);
    plain.do_temp = true;
    plain.temp_source = 3;
    plain.ctd_file.rows = {{0.0, 1.0, 34.0, 12.0}, {3000.0, 1.0, 34.0, 12.5}};
    const std::string refused = HYP_Data::onboard_temperature_missing_text;
    EXPECT_EQ(failure_of([&] { plain.correct_one_line(0); }), refused);
    EXPECT_EQ(failure_of([&] { plain.corrected_series(0, true); }), refused);
    EXPECT_EQ(failure_of([&] { plain.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, lag_settings{}); }), refused);

    HYP_Data read;
    read.load_file(decode(hyp_dev, "meter.dat", true), false);
    EXPECT_EQ(read.record_flags(), decoded_flags);
    read.do_temp = true;
    read.temp_source = 3;
    EXPECT_NO_THROW(read.correct_one_line(0));
}

// The lag estimate from the meter's temperature reads the file's external
// column: a CTD that saw the same temperatures 1.5 s later gives 1500 ms.
TEST_F(MeterTemperatures, TheLagFromTheMetersTemperatureWorksFromTheFile) {
    write_hyp_capture(120);
    HYP_Data read;
    read.load_file(decode(hyp_dev, "meter.dat", true), false);
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        const double t = read.records[i].time + 1500.0;
        read.ctd_file.rows.push_back({t, 1.0, 34.0, static_cast<double>(read.record_checks[i].external_temp)});
    }
    lag_settings settings;
    settings.max_lag_ms = 5000.0;
    const lag_estimate lag = read.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, settings);
    EXPECT_NEAR(lag.lag_ms, 1500.0, 125.0);
}

// The nine-channel meter has no external sensor: its files carry the
// internal column alone (under a title row of their own), the temperature
// flag works from them, and the onboard source is refused for that reason.
TEST_F(MeterTemperatures, NineChannelFilesCarryTheInternalTemperatureAlone) {
    write_flt_capture(4, 2);
    HYP_Data decoded;
    import_raw_capture(flt_dev, capture(), decoded);
    const std::string file = decode(flt_dev, "meter.dat", true);
    const std::string text = file_text(file);
    EXPECT_NE(text.find(std::string("\nIntTemp(C)\t") + announcement_tail + "\n1\t\t\t; acquisition bin size\nTime(ms)\tA676\t"),
              std::string::npos);
    EXPECT_EQ(text.find("ExtTemp(C)"), std::string::npos);

    HYP_Data read;
    read.load_file(file, false);
    ASSERT_EQ(read.records.size(), 40u);
    ASSERT_EQ(read.record_checks.size(), 40u);
    EXPECT_EQ(read.temp_bins, (std::vector<double>{10.1, 18.3, 26.5}));
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(read.record_checks[i].internal_temp, decoded.record_checks[i].internal_temp) << i;
        EXPECT_TRUE(std::isnan(read.record_checks[i].external_temp)) << i;
        for (std::size_t k = 0; k < 9; ++k) {  // the value columns stay in their places
            EXPECT_NEAR(read.records[i].a[k], decoded.records[i].a[k], 1e-9) << i;
            EXPECT_NEAR(read.records[i].c[k], decoded.records[i].c[k], 1e-9) << i;
        }
    }
    const std::vector<std::uint8_t> flags = read.record_flags();
    EXPECT_EQ(flags, decoded.record_flags());
    EXPECT_EQ(flags[20], flag_suspect);
    EXPECT_EQ(flags[19], flag_pass);

    for (HYP_Data* d : {&decoded, &read}) {
        EXPECT_FALSE(d->onboard_temperatures);
        d->do_temp = true;
        d->temp_source = 3;
        EXPECT_EQ(failure_of([&] { d->correct_one_line(0); }), HYP_Data::onboard_no_external_sensor_text);
    }
}

// "nan" where a record had no temperature: that record's internal
// temperature is not judged, and the onboard source is refused with the
// count rather than correct with a temperature nobody measured.
TEST_F(MeterTemperatures, ARecordWithoutTheExternalTemperatureRefusesTheOnboardSource) {
    write_hyp_capture(6);
    const std::string file = decode(hyp_dev, "meter.dat", true);
    std::vector<std::string> lines = lines_of(file_text(file));
    for (const std::size_t at : {lines.size() - 2, lines.size() - 4}) {
        std::vector<std::string> fields = fields_of(lines[at]);
        fields[fields.size() - 3] = "nan";
        fields[fields.size() - 2] = "nan";
        lines[at].clear();
        for (std::size_t i = 0; i < fields.size(); ++i) lines[at] += (i ? "\t" : "") + fields[i];
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::ofstream(path("gaps.dat")) << text;

    HYP_Data read;
    read.load_file(path("gaps.dat"), false);
    ASSERT_EQ(read.records.size(), 6u);
    EXPECT_TRUE(std::isnan(read.record_checks[4].internal_temp));
    EXPECT_TRUE(std::isnan(read.onboard_per_line.rows[2].temp));
    EXPECT_FALSE(read.onboard_temperatures);
    read.do_temp = true;
    read.temp_source = 3;
    read.ctd_file.rows = {{0.0, 1.0, 34.0, 12.0}, {1250.0, 1.0, 34.0, 12.5}};
    const std::string refused = failure_of([&] { read.correct_one_line(0); });
    EXPECT_EQ(refused,
              "2 records hold no external temperature from the meter (its file gives \"nan\" or nothing there), so "
              "the onboard source has none to take for them.  Choose a constant or the CTD file.");
    EXPECT_EQ(failure_of([&] { read.estimate_ctd_lag(HYP_Data::lag_source_onboard, 0, lag_settings{}); }), refused);
}

// Live records: each decoder check that arrives gives its record the
// meter's external temperature as the onboard one, a few at a time; one the
// meter's reading did not give refuses the source with words for a meter,
// not for a file; the nine-channel meter gets nothing; a new acquisition
// (fewer checks than rows) starts the rows over.
TEST(MeterTemperaturesLive, DecodedChecksGiveTheOnboardSourceTheirTemperatures) {
    HYP_Data d = testing::data_set_with({650.0, 700.0});
    d.kind = HYP_Data::hyp_kind;
    const auto arrive = [&d](double time_ms, float external) {
        d.records.push_back(testing::record(time_ms, {0.1, 0.2}, {0.3, 0.4}));
        decoder_check check;
        check.external_temp = external;
        check.internal_temp = 20.0f;
        d.record_checks.push_back(check);
    };
    arrive(0, 12.5f);
    arrive(250, 12.75f);
    d.take_meter_onboard_temperatures();
    arrive(500, 13.0f);
    d.take_meter_onboard_temperatures();
    ASSERT_EQ(d.onboard_per_line.rows.size(), 3u);
    EXPECT_TRUE(d.onboard_temperatures);
    EXPECT_EQ(d.onboard_per_line.rows[1].temp, 12.75);
    EXPECT_EQ(d.onboard_per_line.rows[2].temp, 13.0);
    d.do_temp = true;
    d.temp_source = 3;
    EXPECT_NO_THROW(d.correct_one_line(2));

    arrive(750, std::nanf(""));
    d.take_meter_onboard_temperatures();
    EXPECT_FALSE(d.onboard_temperatures);
    EXPECT_EQ(failure_of([&] { d.correct_one_line(0); }),
              "1 record holds no external temperature: the meter's reading could not be decoded, so the onboard "
              "source has none to take for it.  Choose a constant or the CTD file.");

    d.record_checks.resize(1);
    d.records.clear();
    d.records.push_back(testing::record(0, {0.1, 0.2}, {0.3, 0.4}));
    d.take_meter_onboard_temperatures();
    EXPECT_EQ(d.onboard_per_line.rows.size(), 1u) << "a new acquisition's rows";
    EXPECT_TRUE(d.onboard_temperatures);

    HYP_Data nine = testing::data_set_with({650.0});
    nine.kind = HYP_Data::flt_kind;
    nine.records.push_back(testing::record(0, {0.1}, {0.3}));
    nine.record_checks.emplace_back();
    nine.take_meter_onboard_temperatures();
    EXPECT_FALSE(nine.onboard_temperatures);
    EXPECT_EQ(nine.onboard_refusal_text(), HYP_Data::onboard_no_external_sensor_text);
}

// A temperature field that is no number a float holds is refused with its
// place, as any other field of a data line.
TEST_F(MeterTemperatures, ATemperatureThatIsNoNumberIsRefusedWithItsPlace) {
    write_hyp_capture(2);
    const std::vector<std::string> lines = lines_of(file_text(decode(hyp_dev, "meter.dat", true)));
    const std::size_t last = lines.size() - 1;
    const std::size_t columns = fields_of(lines[last]).size() - 1;  // the last field is empty
    for (const std::string field : {"1e39", "-1e39", "12,5", "inf", "NaN"}) {
        for (const std::size_t column : {columns - 1, columns}) {  // external, internal
            SCOPED_TRACE(field + " in column " + std::to_string(column));
            std::vector<std::string> fields = fields_of(lines[last]);
            fields[column - 1] = field;
            std::string text;
            for (std::size_t i = 0; i < last; ++i) text += lines[i] + "\n";
            for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "\t" : "") + fields[i];
            std::ofstream(path("bad.dat")) << text << "\n";
            HYP_Data d;
            EXPECT_EQ(failure_of([&] { d.load_file(path("bad.dat"), false); }),
                      path("bad.dat") + ", line " + std::to_string(last + 1) + ", column " + std::to_string(column) +
                          ": \"" + field + "\" is not a number.");
        }
    }
}

// Columns taken from the wrong place would pass a channel's value off as a
// temperature: a header that announces what the title row does not name, or
// names a column the format does not have, is refused with its line.
TEST_F(MeterTemperatures, AnnouncementAndTitlesMustAgree) {
    write_hyp_capture(3);
    const std::string good = file_text(decode(hyp_dev, "meter.dat", true));
    const std::vector<std::string> lines = lines_of(good);
    std::size_t announcement = 0, titles = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(announcement_tail) != std::string::npos) announcement = i;
        if (lines[i].starts_with("Time(ms)")) titles = i;
    }
    ASSERT_GT(announcement, 0u);
    const auto replaced = [&](const std::string& name, std::size_t at, const std::string& from,
                              const std::string& to) {
        std::vector<std::string> changed = lines;
        changed[at].replace(changed[at].find(from), from.size(), to);
        std::string text;
        for (const std::string& line : changed) text += line + "\n";
        std::ofstream(path(name)) << text;
        return path(name);
    };
    struct {
        const char* name;
        std::string file;
        std::string refusal;
    } cases[] = {
        {"title row swapped", replaced("swapped.dat", titles, "ExtTemp(C)\tIntTemp(C)", "IntTemp(C)\tExtTemp(C)"),
         ": the title row does not name the meter's temperature columns (ExtTemp(C)) after the a and c columns, "
         "where the header announces them."},
        {"an unknown title announced", replaced("unknown.dat", announcement, "ExtTemp(C)", "Depth(m)"),
         ": the meter's temperature columns are titled ExtTemp(C) and IntTemp(C), in that order; \"Depth(m)\" is "
         "not one of them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYP_Data d;
        const std::size_t line = 1 + (std::string(c.name) == "title row swapped" ? titles : announcement);
        EXPECT_EQ(failure_of([&] { d.load_file(c.file, false); }),
                  c.file + ", line " + std::to_string(line) + c.refusal);
    }
}

// Read in batches, each batch's records come with their own temperatures.
TEST_F(MeterTemperatures, BatchesKeepEachRecordsTemperatures) {
    write_hyp_capture(25);
    HYP_Data decoded;
    import_raw_capture(hyp_dev, capture(), decoded);
    HYP_Data read;
    std::size_t seen = 0;
    read.load_file_in_batches(decode(hyp_dev, "meter.dat", true), 10, [&] {
        ASSERT_EQ(read.record_checks.size(), read.records.size());
        ASSERT_TRUE(read.onboard_temperatures);
        for (std::size_t i = 0; i < read.records.size(); ++i)
            EXPECT_EQ(read.record_checks[i].external_temp, decoded.record_checks[seen + i].external_temp);
        seen += read.records.size();
    });
    EXPECT_EQ(seen, 25u);
}

}  // namespace
}  // namespace brinmar
