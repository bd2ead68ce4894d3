#include "instrument/record_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brinmar {
namespace {

hyp_data numbered(std::size_t i, std::size_t channels) {
    hyp_data r;
    r.time = 250.0 * static_cast<double>(i);
    for (std::size_t k = 0; k < channels; ++k) {
        r.a.push_back(static_cast<double>(i) + 0.001 * static_cast<double>(k));
        r.c.push_back(-static_cast<double>(i) - 0.001 * static_cast<double>(k));
    }
    return r;
}

// A meter sends at most 255 channels per tube; a wider first record is
// refused in every build, before anything is written past a block.
TEST(RecordStore, RecordsWiderThanAMeterSendsAreRefused) {
    record_store widest;
    widest.push_back(numbered(1, 255));
    widest.push_back(numbered(2, 255));
    EXPECT_EQ(widest[1].c[254], numbered(2, 255).c[254]);

    for (const std::size_t channels : {std::size_t{256}, std::size_t{140000}}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        record_store store;
        std::string text;
        try {
            store.push_back(numbered(0, channels));
        } catch (const failure& f) {
            text = f.what();
        }
        EXPECT_EQ(text, "A record of " + std::to_string(channels) + " channels is more than the 255 a meter measures.");
        EXPECT_TRUE(store.empty());
        EXPECT_THROW(store.append(0.0, channels), failure);
    }
}

// Enough records to fill several 2 MB blocks: every record reads back as it
// was stored, and growing never moved one.
TEST(RecordStore, RecordsReadBackAcrossBlocks) {
    struct {
        std::size_t channels, count;
    } cases[] = {{83, 5000}, {9, 40000}, {1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        record_store store;
        store.push_back(numbered(0, c.channels));
        const double* first_a = store[0].a.data();
        for (std::size_t i = 1; i < c.count; ++i) store.push_back(numbered(i, c.channels));
        ASSERT_EQ(store.size(), c.count);
        EXPECT_EQ(store.channels(), c.channels);
        EXPECT_EQ(store[0].a.data(), first_a);
        for (std::size_t i : {std::size_t{0}, c.count / 2, c.count - 1}) {
            const hyp_data expected = numbered(i, c.channels);
            EXPECT_EQ(store[i].time, expected.time) << i;
            EXPECT_EQ(store[i].a, expected.a) << i;
            EXPECT_EQ(store[i].c, expected.c) << i;
        }
        std::size_t seen = 0;
        for (const hyp_data& r : store) EXPECT_EQ(r.time, 250.0 * static_cast<double>(seen++));
        EXPECT_EQ(seen, c.count);
        EXPECT_EQ(store.back().time, 250.0 * static_cast<double>(c.count - 1));
    }
}

TEST(RecordStore, AppendHandsOutTheValuesAThenC) {
    record_store store;
    double* values = store.append(1000.0, 2);
    values[0] = 0.1;
    values[1] = 0.2;
    values[2] = 0.3;
    values[3] = 0.4;
    EXPECT_EQ(store.back().a, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(store.back().c, (std::vector<double>{0.3, 0.4}));

    store.clear();
    EXPECT_TRUE(store.empty());
    store.push_back(numbered(3, 5));  // an emptied store takes a new channel count
    EXPECT_EQ(store.channels(), 5u);
    const std::vector<hyp_data> copied(store.begin(), store.end());
    EXPECT_EQ(copied[0].a, numbered(3, 5).a);
}

// The acquisition's reader appends and the data set reads: two stores that
// share hold the same records, whichever of them appends or clears, and the
// records outlive the store that made them.
TEST(RecordStore, SharedStoresHoldTheSameRecords) {
    auto reader = std::make_unique<record_store>();
    record_store data;
    data.push_back(numbered(9, 3));  // let go of when sharing starts
    data.share(*reader);
    EXPECT_TRUE(data.shares_records_with(*reader));
    EXPECT_TRUE(data.empty());

    for (std::size_t i = 0; i < 3; ++i) reader->push_back(numbered(i, 83));
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[2].a.data(), (*reader)[2].a.data()) << "the same values, not a copy";
    data.push_back(numbered(3, 83));
    EXPECT_EQ(reader->size(), 4u);

    const record_store copy = data;
    EXPECT_FALSE(copy.shares_records_with(data));
    reader->clear();
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(copy.size(), 4u) << "a copy keeps its own records";

    reader->push_back(numbered(7, 83));
    reader.reset();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].a, numbered(7, 83).a);
}

// Records whose channel counts differ from the store's (hand-made, or cut
// short to test the writers' refusals) are kept as they are, in order.
TEST(RecordStore, RecordsOfOtherChannelCountsKeepTheirValuesAndPlace) {
    record_store store{numbered(0, 3), numbered(1, 3)};
    hyp_data uneven = numbered(2, 3);
    uneven.c.pop_back();
    store.push_back(uneven);
    store.push_back(numbered(3, 5));
    store.push_back(numbered(4, 3));

    const struct {
        std::size_t at, a_count, c_count;
    } cases[] = {{0, 3, 3}, {1, 3, 3}, {2, 3, 2}, {3, 5, 5}, {4, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.at));
        const record_view r = std::as_const(store)[c.at];
        EXPECT_EQ(r.time, 250.0 * static_cast<double>(c.at));
        ASSERT_EQ(r.a.size(), c.a_count);
        ASSERT_EQ(r.c.size(), c.c_count);
        EXPECT_EQ(r.a[0], static_cast<double>(c.at));
    }

    hyp_data shorter = numbered(1, 3);
    shorter.a.pop_back();
    store.replace(1, shorter);
    EXPECT_EQ(store[1].a.size(), 2u);
    store.replace(1, numbered(8, 3));
    EXPECT_EQ(store[1].a, numbered(8, 3).a);
    EXPECT_EQ(store[1].c, numbered(8, 3).c);

    store.pop_back();
    store.pop_back();
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(store.back().c.size(), 2u);
}

// What tests and tools change in place: a value, or every value of a record.
TEST(RecordStore, ValuesChangeInPlace) {
    record_store store{numbered(0, 4), numbered(1, 4)};
    store[1].a[2] = -0.05;
    for (double& x : store[0].c) x += 1.0;
    store[0].time = 42.0;
    EXPECT_EQ(store[1].a[2], -0.05);
    // Record 0's c values were -0.001 k.
    EXPECT_EQ(store[0].c, (std::vector<double>{1.0 - 0.0, 1.0 - 0.001 * 1, 1.0 - 0.001 * 2, 1.0 - 0.001 * 3}));
    EXPECT_EQ(store.front().time, 42.0);
}

}  // namespace
}  // namespace brinmar
