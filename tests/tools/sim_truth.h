#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a truth file back, and holding a reader's records against it.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/hyp_data.h"
#include "sim/truth_record.h"

namespace brinmar::testing {

struct truth_table {
    std::string comment;  // the first line, "# " included
    std::vector<truth_record> records;
};

inline bool parse_fate(const std::string& word, record_fate& fate) {
    for (record_fate f : {record_fate::ok, record_fate::dropped, record_fate::lost}) {
        if (word == fate_name(f)) {
            fate = f;
            return true;
        }
    }
    return false;
}

inline double parse_number(const std::string& word) {
    double value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == word.data() + word.size()) << "not a number: " << word;
    return value;
}

// Every complete line of the file; a last line still being written is left
// out. Each record line holds seq, fate, time and an even count of values,
// the a half then the c half.
inline truth_table read_truth_file(const std::string& path) {
    truth_table table;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    bool first = true;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        if (first) {
            table.comment = line;
            first = false;
            continue;
        }
        std::istringstream words(line);
        std::string seq, fate, word;
        truth_record record;
        words >> seq >> fate;
        record.seq = std::stoull(seq);
        EXPECT_TRUE(parse_fate(fate, record.fate)) << line.substr(0, 40);
        words >> word;
        record.time_ms = parse_number(word);
        std::vector<double> values;
        while (words >> word) values.push_back(parse_number(word));
        EXPECT_EQ(values.size() % 2, 0u) << "record " << seq;
        record.a.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
        record.c.assign(values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        table.records.push_back(std::move(record));
    }
    return table;
}

// The records a reader must have decoded once every record up to
// `last_waiting_seq` (excluded) has been followed by the next: the ok ones.
inline std::vector<truth_record> decodable(const std::vector<truth_record>& truth, std::uint64_t last_waiting_seq,
                                           record_fate fate = record_fate::ok) {
    std::vector<truth_record> out;
    for (const truth_record& r : truth)
        if (r.seq < last_waiting_seq && r.fate == fate) out.push_back(r);
    return out;
}

// The records (of a reader or a data set) are the expected ones, in order, to
// the last bit.
template <typename Records>
void expect_records_are(const Records& decoded, const std::vector<truth_record>& expected, const std::string& name) {
    ASSERT_EQ(decoded.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(decoded[i].time, expected[i].time_ms) << name << ", record " << expected[i].seq;
        EXPECT_EQ(decoded[i].a, expected[i].a) << name << ", record " << expected[i].seq;
        EXPECT_EQ(decoded[i].c, expected[i].c) << name << ", record " << expected[i].seq;
    }
}

}  // namespace brinmar::testing
