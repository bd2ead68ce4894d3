// SPDX-License-Identifier: GPL-3.0-or-later
// A continuous-spectrum reader on the real serial link, with a pseudo-terminal
// standing in for the meter.

#include <gtest/gtest.h>

#include "instrument/hyp_reader.h"
#include "instrument/record_encoder.h"
#include "qt/adapters/serial.h"
#include "pseudo_terminal.h"

namespace brinmar {
namespace {

using testing::pseudo_terminal;
using testing::within_two_seconds;

// The factory hands the reader a new Serial each time it asks. The dev file is loaded before start
// because the tests read reader->dev afterwards to build records sized to its a_wl and c_wl lists.
std::unique_ptr<hyp_reader> started_reader(const pseudo_terminal& meter) {
    auto reader = std::make_unique<hyp_reader>([] { return std::make_unique<Serial>(); });
    reader->load_devfile(BRINMAR_EXAMPLES_DIR "/hyp_example.dev");
    reader->set_port(meter.port());
    reader->start();
    return reader;
}

// Record i carries time stamp 250*i, every a value 0.1*i and every c value 0.2*i. So record 9 has
// time stamp 2250 and a values of 0.9.
std::vector<std::uint8_t> records(const devfile& dev, int count) {
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < count; ++i) {
        hyp_record_values v;
        v.time_stamp = 250u * i;
        v.a.assign(dev.a_wl.size(), 0.1 * i);
        v.c.assign(dev.c_wl.size(), 0.2 * i);
        const auto r = encode_hyp_record(dev, v);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    return stream;
}

TEST(HypReaderOnSerial, TicksTurnTheMetersBytesIntoRecords) {
    pseudo_terminal meter;
    auto reader = started_reader(meter);

    // Ten records and the next registration, more than one tick's 2048 bytes.
    auto stream = records(reader->dev, 10);
    stream.insert(stream.end(), {0xFF, 0x00, 0xFF, 0x00});
    meter.send(stream);
    // poll runs inside the condition, so each check lets the reader take in whatever the port has
    // delivered so far.
    ASSERT_TRUE(within_two_seconds([&] {
        reader->poll();
        return reader->records.size() == 10;
    }));
    // Every byte sent, the trailing four included, is kept in rx_bytes, although only ten records
    // come out of them.
    EXPECT_EQ(reader->rx_bytes, stream);
    EXPECT_EQ(reader->records[9].time, 2250.0);
    EXPECT_NEAR(reader->records[9].a[0], 0.9, 1e-3);
    EXPECT_EQ(reader->lost_count, 0);
    reader->stop();
}

TEST(HypReaderOnSerial, MeterUnpluggedMidStream) {
    pseudo_terminal meter;
    auto reader = started_reader(meter);
    auto stream = records(reader->dev, 3);
    // Only the first 1000 bytes of three records are sent. The expectations below hold that this
    // completes the first record and not the second.
    meter.send(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 1000));
    ASSERT_TRUE(within_two_seconds([&] {
        reader->poll();
        return reader->rx_bytes.size() == 1000;
    }));

    meter.hang_up();
    ASSERT_TRUE(within_two_seconds([&] {
        reader->poll();  // never blocks, never throws
        return reader->serial_port->gone();
    }));
    // A poll after the port is gone leaves both the bytes and the records as they were.
    reader->poll();
    EXPECT_EQ(reader->rx_bytes.size(), 1000u);
    EXPECT_EQ(reader->records.size(), 1u);
    reader->stop();
}

}  // namespace
}  // namespace brinmar
