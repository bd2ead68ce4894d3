// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte stream, cut into chunks anywhere, then ended: the readers keep
// every byte, never read out of bounds, keep one packet per record, decode
// the same records whatever the chunk size, and find nothing more to decode
// when the end is said twice.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "instrument/failure.h"
#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "instrument_fixtures.h"

namespace brinmar::fuzz {

namespace {

template <class Records>
bool same_records(const Records& x, const Records& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!same(x[i].time, y[i].time) || x[i].a.size() != y[i].a.size() || x[i].c.size() != y[i].c.size())
            return false;
        for (std::size_t k = 0; k < x[i].a.size(); ++k)
            if (!same(x[i].a[k], y[i].a[k]) || !same(x[i].c[k], y[i].c[k])) return false;
    }
    return true;
}

// The nine-channel reader throws out of a stage and goes on at the next
// feed, even of no bytes; each throw ends one frame's stage, so a stream
// cannot throw more often than it has bytes.
void feed_flt(flt_reader& reader, const std::uint8_t* bytes, std::size_t count) {
    static const std::uint8_t none = 0;
    for (std::size_t attempt = 0; attempt <= count + 1; ++attempt) {
        try {
            if (attempt == 0)
                reader.feed(bytes, count);
            else
                reader.feed(&none, 0);
            return;
        } catch (const failure&) {
        }
    }
    broken("the nine-channel reader throws on every feed");
}

// The end of the input; it throws as feed does, and a throw leaves the rest
// for the next call.
void finish_flt(flt_reader& reader, std::size_t size) {
    for (std::size_t attempt = 0; attempt <= size + 1; ++attempt) {
        try {
            reader.finish_input();
            return;
        } catch (const failure&) {
        }
    }
    broken("the nine-channel reader throws on every end of input");
}

}  // namespace

int hyp_stream(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int channels = data[0] % 8;
    const std::size_t chunk = 1 + data[1];
    data += 2;
    size -= 2;

    hyp_reader whole, cut;
    whole.dev = cut.dev = testing::hyp_calibration(channels);
    whole.feed(data, size);
    for (std::size_t at = 0; at < size; at += chunk) cut.feed(data + at, std::min(chunk, size - at));
    whole.finish_input();
    cut.finish_input();
    const std::size_t finished = cut.records.size();
    cut.finish_input();
    check(cut.records.size() == finished, "a second end of input decodes nothing");

    check(cut.rx_bytes.size() == size, "every byte is kept");
    check(cut.records.size() == cut.packets.size(), "one packet per record");
    for (const auto& record : cut.records)
        check(record.a.size() == static_cast<std::size_t>(channels) && record.c.size() == record.a.size(),
              "a record has one a and one c per channel");
    check(same_records(whole.records, cut.records) && whole.lost_count == cut.lost_count,
          "where the stream is cut changes nothing");
    return 0;
}

int flt_stream(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool calibrated = data[0] & 1;
    // Frames are 637 bytes: chunks from one byte to a few frames.
    const std::size_t chunk = 1 + static_cast<std::size_t>(data[1]) * 8;
    data += 2;
    size -= 2;

    flt_reader whole, cut;
    if (calibrated) whole.dev = cut.dev = testing::flt_calibration();
    feed_flt(whole, data, size);
    for (std::size_t at = 0; at < size; at += chunk) feed_flt(cut, data + at, std::min(chunk, size - at));
    finish_flt(whole, size);
    finish_flt(cut, size);
    const std::size_t finished = cut.records.size();
    finish_flt(cut, size);
    check(cut.records.size() == finished, "a second end of input decodes nothing");

    check(cut.rx_bytes.size() == size, "every byte is kept");
    check(cut.records.size() == cut.packets.size(), "one packet per record");
    check(calibrated || cut.records.empty(), "no records without a calibration");
    for (const auto& record : cut.records)
        check(record.a.size() == 9 && record.c.size() == 9, "a record has nine a and nine c");
    check(same_records(whole.records, cut.records), "where the stream is cut changes nothing");
    return 0;
}

}  // namespace brinmar::fuzz
