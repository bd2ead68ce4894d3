#include "instrument/hyp_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "instrument/failure.h"
#include "instrument/hyp_temperatures.h"
#include "instrument/record_encoder.h"
#include "instrument_fixtures.h"
#include "scripted_link.h"

namespace brinmar {
namespace {

using bytes = std::vector<std::uint8_t>;

// A hand-made N = 1 record: counts for channel 0 are given, the header has
// serial 7, time stamp 12345 ms, both temperatures at the given counts.
struct one_channel_record {
    std::uint16_t c_ref = 1000, a_ref = 2000, c_sig = 500, a_sig = 1000;
    std::uint16_t int_temp = 30000, ext_temp = 30000;
    std::uint32_t serial = 7;
    std::uint8_t num_wl = 1;
    std::uint8_t pad = 0;
    int checksum_error = 0;

    bytes encode() const {
        bytes r = {0xFF, 0x00, 0xFF, 0x00, 0x00, 43, 0x01, 0x00, 0x53};
        auto be = [&r](std::uint32_t v, int size) {
            for (int s = 8 * (size - 1); s >= 0; s -= 8) r.push_back(static_cast<std::uint8_t>(v >> s));
        };
        be(serial, 3);
        be(0, 2);  // bytes 12 to 17: kept counts
        be(0, 2);
        be(0, 2);
        be(ext_temp, 2);
        be(int_temp, 2);
        be(0, 4);
        be(12345, 4);
        r.push_back(0);
        r.push_back(num_wl);
        for (int k = 0; k < num_wl; ++k) {
            be(c_ref, 2);
            be(a_ref, 2);
            be(c_sig, 2);
            be(a_sig, 2);
        }
        std::uint32_t sum = 0;  // bytes 0 to 31 + 8N
        for (auto b : r) sum += b;
        be((sum + checksum_error) & 0xFFFF, 2);
        r.push_back(pad);
        return r;
    }
};

const bytes registration = {0xFF, 0x00, 0xFF, 0x00};

bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct reader_under_test {
    testing::recording_status* status;
    hyp_reader reader;
    explicit reader_under_test(const devfile& dev) : reader_under_test(std::make_unique<testing::recording_status>(), dev) {}
    reader_under_test(std::unique_ptr<testing::recording_status> s, const devfile& dev)
        : status(s.get()), reader({}, std::move(s)) {
        reader.dev = dev;
    }
    void feed(const bytes& b) { reader.feed(b.data(), b.size()); }
};
TEST(HypRecordDecode, OneChannelRecordIs43BytesAndCalibratesExactly) {
    const bytes record = one_channel_record{}.encode();
    ASSERT_EQ(record.size(), 43u);

    reader_under_test t(testing::hyp_calibration(1));
    t.feed(concat({record, registration}));

    ASSERT_EQ(t.reader.records.size(), 1u);
    const hyp_data& r = t.reader.records[0];
    EXPECT_EQ(r.time, 12345.0);
    // 30000 counts is about 51.75 degrees C, above the last bin (30): the
    // compensation is held at that bin, 0.003 (c) and 0.006 (a), and taken away.
    // c = 0.1 - ln(500/1000)/0.25 - 0.003, a = 0.05 - ln(1000/2000)/0.25 - 0.006
    EXPECT_NEAR(r.c[0], 2.869588722239781, 1e-12);
    EXPECT_NEAR(r.a[0], 2.816588722239781, 1e-12);
    EXPECT_EQ(t.reader.packets.size(), 1u);
    EXPECT_EQ(t.reader.packets.back().serial_number, 7);
    EXPECT_EQ(t.reader.packets.back().checksum, (record[40] << 8) | record[41]);
    EXPECT_NEAR(t.reader.packets.back().ext_temp, 24.3689, 1e-4);
    EXPECT_EQ(t.reader.device_num_wl, 1);
    EXPECT_EQ(t.reader.device_serial, 7);
    EXPECT_EQ(t.reader.lost_count, 0);

    EXPECT_EQ(t.status->last("time"), "Time stamp: 12345");
    EXPECT_EQ(t.status->last("serial"), "hyp007");
    EXPECT_EQ(t.status->last("internal"), "Internal temperature: 51.8");
    EXPECT_EQ(t.status->last("external"), "External temperature: 24.4");
    EXPECT_EQ(t.status->last("progress"), "0 of 1 records lost");
}

TEST(HypRecordDecode, CompensationIsInterpolatedAtTheInternalTemperature) {
    one_channel_record in_range;
    in_range.int_temp = 44000;  // 25.830415913530658 degrees C, between bins 20 and 30
    reader_under_test t(testing::hyp_calibration(1));
    t.feed(concat({in_range.encode(), registration}));
    ASSERT_EQ(t.reader.records.size(), 1u);
    // c adjustment 0.002 + 0.583..*0.001, a adjustment 0.004 + 0.583..*0.002
    EXPECT_NEAR(t.reader.records[0].c[0], 2.870005680648428, 1e-12);
    EXPECT_NEAR(t.reader.records[0].a[0], 2.817422639057075, 1e-12);
}

TEST(HypRecordDecode, ReferenceAndRatioClamps) {
    struct clamp_case {
        const char* name;
        std::uint16_t c_ref, c_sig, a_ref, a_sig;
        double c, a;  // at 25.83 degrees C (see above)
    } cases[] = {
        // Reference 0 is taken as 100: 100/100 gives ratio 1, the value is offset minus compensation.
        {"zero references", 0, 100, 0, 100, 0.1 - 0.002583041591353066, 0.05 - 0.005166083182706132},
        // Signal 0 gives ratio 0.0005: -ln(0.0005)/0.25 = 30.4036... added to the offset.
        {"zero signals", 1000, 0, 1000, 0, 0.1 + 30.40360983816833 - 0.002583041591353066, 30.44844375498562},
        // Both references and signals 0: the reference becomes 100, the ratio 0 is floored.
        {"all zero", 0, 0, 0, 0, 0.1 + 30.40360983816833 - 0.002583041591353066, 30.44844375498562},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        one_channel_record rec;
        rec.int_temp = 44000;
        rec.c_ref = c.c_ref, rec.c_sig = c.c_sig, rec.a_ref = c.a_ref, rec.a_sig = c.a_sig;
        reader_under_test t(testing::hyp_calibration(1));
        t.feed(concat({rec.encode(), registration}));
        ASSERT_EQ(t.reader.records.size(), 1u);
        EXPECT_NEAR(t.reader.records[0].c[0], c.c, 1e-12);
        EXPECT_NEAR(t.reader.records[0].a[0], c.a, 1e-12);
    }
}

TEST(HypTemperatures, FormulasAtTellingCounts) {
    struct {
        std::uint32_t counts;
        double internal, external;
    } cases[] = {
        {0, 154.405, 95.8241},       // divider resistance floored at 500 ohms
        {65535, 154.405, -53.0923},  // past 4.516 V the divider's resistance is negative: floored too
        {30000, 51.7548, 24.3689},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        EXPECT_NEAR(hyp_internal_temperature(c.counts), c.internal, 1e-3);
        EXPECT_NEAR(hyp_external_temperature(c.counts), c.external, 1e-3);
    }
}

TEST(HypRecordDecode, SerialLabel) {
    struct {
        std::uint32_t meter;
        std::int32_t file;
        const char* shown;
    } cases[] = {
        {7, 7, "hyp007"},
        {7, 12, "hyp007\tSerial number of devfile: 12"},
        {1234, 1234, "hyp1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        one_channel_record rec;
        rec.serial = c.meter;
        reader_under_test t(testing::hyp_calibration(1, c.file));
        t.feed(concat({rec.encode(), registration}));
        EXPECT_EQ(t.status->last("serial"), c.shown);
        EXPECT_EQ(t.reader.device_serial, static_cast<std::int32_t>(c.meter));
    }
}

TEST(HypRecordDecode, LostRecordsAreCountedAndReported) {
    one_channel_record good, bad_pad, wrong_n;
    const bytes good_record = good.encode();
    bad_pad.pad = 0x01;
    wrong_n.num_wl = 2;  // a two-channel record against a one-channel device file
    struct {
        const char* name;
        bytes record;
        std::int32_t num_wl_after;
    } cases[] = {
        {"pad byte not zero", bad_pad.encode(), 1},
        {"channel count differs from the device file", wrong_n.encode(), -1},
        {"record cut short by the next registration", bytes(good_record.begin(), good_record.begin() + 30), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader_under_test t(testing::hyp_calibration(1));
        t.feed(concat({c.record, registration}));
        EXPECT_EQ(t.reader.lost_count, 1);
        EXPECT_TRUE(t.reader.records.empty());
        EXPECT_TRUE(t.reader.packets.empty());
        EXPECT_EQ(t.reader.device_num_wl, c.num_wl_after);
        EXPECT_EQ(t.status->last("progress"), "1 of 1 records lost");
        // The stream is in step again from the registration that ended it.
        t.feed(concat({bytes(good_record.begin() + 4, good_record.end()), registration}));
        EXPECT_EQ(t.reader.records.size(), 1u);
        EXPECT_EQ(t.status->last("progress"), "1 of 2 records lost");
    }
}

TEST(HypRecordDecode, MeterWith82ChannelsAgainstAn83ChannelDeviceFile) {
    const devfile meter = testing::hyp_calibration(82);
    hyp_record_values v;
    v.a.assign(82, 0.2);
    v.c.assign(82, 0.4);
    const bytes record = encode_hyp_record(meter, v);

    reader_under_test t(testing::hyp_calibration(83));
    t.feed(concat({record, record, registration}));
    EXPECT_EQ(t.reader.lost_count, 2);
    EXPECT_EQ(t.reader.device_serial, 7);
    EXPECT_EQ(t.reader.device_num_wl, -1);
    EXPECT_TRUE(t.reader.records.empty());
}

// A record whose checksum does not match is dropped: no record, no packet,
// no label of its own; it counts as lost, once, under its reason.
TEST(HypRecordDecode, ChecksumMismatchIsDroppedAndCountedAsLost) {
    one_channel_record bad;
    bad.checksum_error = 1;
    const bytes good_record = one_channel_record{}.encode(), bad_record = bad.encode();
    reader_under_test t(testing::hyp_calibration(1));
    // The good record, completed by the corrupted record's registration.
    t.feed(concat({good_record, registration}));
    ASSERT_EQ(t.reader.records.size(), 1u);
    const auto shown_before = t.status->shown;
    const auto packets_before = t.reader.packets.size();

    t.feed(concat({bytes(bad_record.begin() + 4, bad_record.end()), registration}));
    EXPECT_EQ(t.reader.records.size(), 1u);
    EXPECT_EQ(t.reader.packets.size(), packets_before);
    EXPECT_EQ(t.reader.lost_count, 1);
    EXPECT_EQ(t.reader.losses, (decoder_losses{.checksum = 1}));
    for (const char* label : {"time", "serial", "internal", "external"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(t.status->shown.at(label), shown_before.at(label));
    }
    EXPECT_EQ(t.status->last("progress"), "1 of 2 records lost");
}

TEST(HypRegistrationSearch, BytesBeforeTheFirstRegistrationAreIgnored) {
    const bytes record = one_channel_record{}.encode();
    // The tail of a record cut off by the start of the capture, then two records.
    const bytes stream = concat({bytes(record.begin() + 17, record.end()), record, record, registration});
    reader_under_test t(testing::hyp_calibration(1));
    t.feed(stream);
    EXPECT_EQ(t.reader.records.size(), 2u);
    EXPECT_EQ(t.reader.lost_count, 0);
}

TEST(HypRegistrationSearch, ABrokenPatternDoesNotStartTheNextMatch) {
    // In FF FF 00 FF 00 FF 00 the registration found is the one at the fourth byte.
    const bytes stream = {0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    reader_under_test t(testing::hyp_calibration(1));
    t.feed(stream);
    EXPECT_TRUE(t.reader.synced);
    EXPECT_EQ(t.reader.record_start, 3);
}

// A stream of `count` records of the 83-channel calibration, with varying values.
bytes spectra_stream(const devfile& dev, int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.0, 2.0);
    bytes stream;
    for (int i = 0; i < count; ++i) {
        hyp_record_values v;
        v.time_stamp = 1000u * i;
        v.internal_temp = 15.0 + i;
        for (std::size_t k = 0; k < dev.a_wl.size(); ++k) {
            v.a.push_back(value(random));
            v.c.push_back(value(random));
        }
        const bytes r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    return stream;
}

void expect_same_records(const hyp_reader& expected, const hyp_reader& got) {
    ASSERT_EQ(got.records.size(), expected.records.size());
    for (std::size_t i = 0; i < got.records.size(); ++i) {
        EXPECT_EQ(got.records[i].time, expected.records[i].time);
        EXPECT_EQ(got.records[i].a, expected.records[i].a);
        EXPECT_EQ(got.records[i].c, expected.records[i].c);
    }
    EXPECT_EQ(got.lost_count, expected.lost_count);
    EXPECT_EQ(got.rx_bytes, expected.rx_bytes);
}

TEST(HypRegistrationSearch, EverySplitDecodesLikeOneChunk) {
    const devfile dev = testing::hyp_calibration(3);
    const bytes stream = concat({{0x12, 0x34, 0x00}, spectra_stream(dev, 3, 1)});

    reader_under_test whole(dev);
    whole.feed(stream);
    ASSERT_EQ(whole.reader.records.size(), 2u);  // the last record waits for a registration

    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        reader_under_test t(dev);
        t.reader.feed(stream.data(), split);
        t.reader.feed(stream.data() + split, stream.size() - split);
        expect_same_records(whole.reader, t.reader);
    }
    reader_under_test by_byte(dev);
    for (std::uint8_t b : stream) by_byte.reader.feed(&b, 1);
    expect_same_records(whole.reader, by_byte.reader);
}

TEST(HypRegistrationSearch, ChecksumEndingInFFDoesNotSwallowTheNextRecord) {
    // With a checksum low byte of FF, the record ends FF 00 and the next
    // registration follows: FF 00 FF 00 FF 00. Each record below is tuned
    // through a kept header byte until its checksum ends in FF.
    const devfile dev = testing::hyp_calibration(2);
    bytes stream;
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        hyp_record_values v;
        v.time_stamp = 100u * i;
        v.a = {0.1 * i, 0.2};
        v.c = {0.3, 0.4 * i};
        bytes r = encode_hyp_record(dev, v);
        const std::size_t ck = r.size() - 3;
        while (r[ck + 1] != 0xFF) {  // spend the missing sum on byte 22, a kept count
            const int missing = (0xFF - r[ck + 1] + 256) % 256;
            const int step = std::min(missing, 0xFF - r[22]);
            r[22] = static_cast<std::uint8_t>(r[22] + step);
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < ck; ++k) sum += r[k];
            r[ck] = static_cast<std::uint8_t>(sum >> 8);
            r[ck + 1] = static_cast<std::uint8_t>(sum);
        }
        stream.insert(stream.end(), r.begin(), r.end());
        times.push_back(v.time_stamp);
    }
    stream.insert(stream.end(), registration.begin(), registration.end());

    for (std::size_t chunk : {stream.size(), std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        reader_under_test t(dev);
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            t.reader.feed(stream.data() + at, std::min(chunk, stream.size() - at));
        ASSERT_EQ(t.reader.records.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(t.reader.records[i].time, times[i]);
        EXPECT_EQ(t.reader.lost_count, 0);
    }
}

TEST(HypRegistrationSearch, GarbageNeverCrashes) {
    // Random bytes with registrations sprinkled in: records are lost or
    // dropped, never read out of bounds (the sanitizer build checks).
    std::mt19937 random(7);
    bytes stream(200000);
    for (auto& b : stream) b = static_cast<std::uint8_t>(random());
    for (std::size_t at = 0; at + 4 < stream.size(); at += 1 + random() % 120)
        std::copy(registration.begin(), registration.end(), stream.begin() + at);
    for (int n : {0, 1, 83}) {
        SCOPED_TRACE(n);
        reader_under_test t(testing::hyp_calibration(n));
        t.feed(stream);
        EXPECT_EQ(t.reader.rx_bytes.size(), stream.size());
        EXPECT_GT(t.reader.lost_count, 0);
    }
}

TEST(HypReaderRaw, SaveRawWritesExactlyTheReceivedBytes) {
    const auto dir = std::filesystem::temp_directory_path() / ("brinmar-save-raw-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "capture.bin").string();
    auto read_back = [&path] {
        std::ifstream in(path, std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(in), {});
    };

    reader_under_test t(testing::hyp_calibration(1));
    t.reader.save_raw(path);
    EXPECT_TRUE(read_back().empty());

    std::mt19937 random(3);
    bytes received(5000);
    for (auto& b : received) b = static_cast<std::uint8_t>(random());
    t.feed(received);
    t.reader.save_raw(path);
    EXPECT_EQ(read_back(), received);

    try {
        t.reader.save_raw((dir / "missing-folder" / "capture.bin").string());
        FAIL() << "saving into a missing folder succeeded";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to open file for saving.");
    }
    std::filesystem::remove_all(dir);
}

TEST(HypReaderDevfile, ParserTextsPassThroughUnchanged) {
    hyp_reader reader;
    try {
        reader.load_devfile("/nonexistent/brinmar/meter.dev");
        FAIL() << "a missing device file loaded";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to open devfile.");
    }
}

TEST(PlainReader, AcceptsEveryOperationAndDoesNothing) {
    parent_reader reader;
    const bytes some = one_channel_record{}.encode();
    reader.load_devfile("/nonexistent.dev");
    reader.set_port(serial_port_name::from_number(3));
    reader.start();
    reader.feed(some.data(), some.size());
    reader.poll();
    reader.stop();
    reader.save_raw("/nonexistent/folder/x.bin");
    EXPECT_TRUE(reader.rx_bytes.empty());
    EXPECT_TRUE(reader.records.empty());
    EXPECT_TRUE(reader.packets.empty());
    EXPECT_EQ(reader.device_serial, -1);
}

using testing::scripted_link;

TEST(HypReaderLink, StartPollStop) {
    auto script = std::make_shared<scripted_link::script>();
    hyp_reader reader([script] { return std::make_unique<scripted_link>(script); });
    reader.dev = testing::hyp_calibration(83);
    reader.set_port(serial_port_name::from_number(4));
    reader.feed(registration.data(), registration.size());  // left over from before: start clears it
    reader.start();
    EXPECT_EQ(script->baud, 115200);
    EXPECT_EQ(script->opened, serial_port_name::from_number(4));
    EXPECT_TRUE(reader.rx_bytes.empty());

    script->incoming = concat({spectra_stream(reader.dev, 5, 2), registration});  // 3499 bytes
    reader.poll();
    EXPECT_EQ(reader.rx_bytes.size(), 2048u);  // one chunk a tick; the rest waits
    reader.poll();
    EXPECT_EQ(reader.rx_bytes.size(), 5u * 699 + 4);
    EXPECT_EQ(reader.records.size(), 5u);
    reader.poll();  // nothing arrived
    EXPECT_EQ(reader.records.size(), 5u);
    reader.stop();
    EXPECT_TRUE(script->closed);
}

TEST(HypReaderLink, OpenFailurePropagates) {
    auto script = std::make_shared<scripted_link::script>();
    script->fail_open = true;
    hyp_reader reader([script] { return std::make_unique<scripted_link>(script); });
    reader.set_port(serial_port_name::from_number(12));
    try {
        reader.start();
        FAIL() << "start succeeded on a port that cannot open";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Could Not Open COM12");
    }
    reader.poll();  // a reader whose port never opened reads nothing
    EXPECT_TRUE(reader.rx_bytes.empty());
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// The decoder's check of each accepted record: the internal temperature it
// was compensated at, and the records lost or dropped since the one before.
TEST(HypDecoderCheck, EachRecordCarriesItsTemperatureAndTheRecordsLostBeforeIt) {
    one_channel_record warm, cool, bad_pad, bad_sum;
    warm.int_temp = 30000;  // 51.8 degrees C (the label above), beyond the bins 10..30
    cool.int_temp = 44000;  // 25.830415913530658 degrees C, between bins
    cool.ext_temp = 41000;  // the water's temperature, kept beside the internal one
    bad_pad.pad = 0x01;      // lost
    bad_sum.checksum_error = 1;  // dropped, and counted
    reader_under_test t(testing::hyp_calibration(1));
    t.feed(concat({warm.encode(), bad_pad.encode(), bad_sum.encode(), bad_sum.encode(), cool.encode(),
                   cool.encode(), registration}));
    ASSERT_EQ(t.reader.records.size(), 3u);
    EXPECT_EQ(t.reader.lost_count, 3);
    EXPECT_EQ(t.reader.losses, (decoder_losses{.checksum = 2, .pad = 1}));
    const struct {
        float temp;
        std::uint32_t lost_before;
    } expected[] = {{static_cast<float>(hyp_internal_temperature(30000)), 0},
                    {static_cast<float>(25.830415913530658), 3},
                    {static_cast<float>(25.830415913530658), 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.reader.records.check(i).internal_temp, expected[i].temp);
        EXPECT_EQ(t.reader.records.check(i).lost_before, expected[i].lost_before);
        EXPECT_EQ(t.reader.records.check(i).external_temp,
                  static_cast<float>(hyp_external_temperature(i == 0 ? 30000 : 41000)));
    }
    // A new start forgets what was lost before it.
    t.reader.records.clear();
    EXPECT_EQ(t.reader.records.size(), 0u);
}

TEST(HypDecoderCheck, ALossBeforeAReleaseMarksTheRecordAfterIt) {
    one_channel_record good;
    const bytes record = good.encode();
    reader_under_test t(testing::hyp_calibration(1));
    // The second record is cut short by the third's registration.
    t.feed(concat({record, bytes(record.begin(), record.begin() + 30), record}));
    ASSERT_EQ(t.reader.records.size(), 1u);
    t.reader.release_decoded();
    t.feed(registration);
    ASSERT_EQ(t.reader.records.size(), 1u);
    EXPECT_EQ(t.reader.records.check(0).lost_before, 1u);
}

}  // namespace
}  // namespace brinmar
