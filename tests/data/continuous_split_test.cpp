#include <gtest/gtest.h>
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/continuous_split.h"
#include "data/data_set.h"
#include "data/text_file.h"
#include "data_set_fixtures.h"
#include "writer_fixtures.h"

namespace brinmar {
namespace {

using testing::failure_of;
using testing::file_text;
using testing::lines_of;
using testing::record;

// 2026-06-01T00:00:00Z: 56 years of 365 days since 1970, 14 of them leap
// (1972 ... 2024), then January to May (151 days): 20605 days.
constexpr std::int64_t june_1 = 20605LL * 86400;
constexpr std::int64_t hour_s = 3600;

// The acquisition began at 07:59:59 UTC, when the meter's clock read
// 5000 ms: a record at UTC hh:mm:ss.mmm carries 5000 + the milliseconds
// since then.
constexpr std::int64_t acquisition_utc = june_1 + 7 * hour_s + 59 * 60 + 59;
constexpr double start_meter_ms = 5000.0;

double meter_ms_at(int day, int hour, int minute, int second, int ms) {
    const std::int64_t utc_ms = ((june_1 + (day - 1) * 86400 + hour * hour_s + minute * 60 + second) * 1000) + ms;
    return start_meter_ms + static_cast<double>(utc_ms - acquisition_utc * 1000);
}

struct at {
    int day, hour, minute, second, ms;
};

HYP_Data acquisition_with(const std::vector<at>& times) {
    HYP_Data d;
    d.kind = HYP_Data::hyp_kind;
    d.a_wl = {412.3, 555.1};
    d.c_wl = {412.0, 554.7};
    d.assign_ts_coefficients();
    d.header_lines = {"HYP\tcontinuous-spectrum meter", "0x530001DD\t; serial number",
                      "C412.0\tA412.3\t40\t0.55\t0.35", "C554.7\tA555.1\t43\t0.54\t0.34",
                      "; end of channel lines", "; last line"};
    d.start = meter_clock_start{acquisition_utc, start_meter_ms};
    // Each record's values are its place in the list, so a record written
    // twice or lost shows.
    double n = 1;
    for (const at& t : times) {
        d.records.push_back(record(meter_ms_at(t.day, t.hour, t.minute, t.second, t.ms), {n, n + 0.5}, {-n, -n - 0.5}));
        n += 1;
    }
    return d;
}

// Every file of the folder, by name, with its text.
std::map<std::string, std::string> files_in(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = file_text(entry.path().string());
    return files;
}

class ContinuousSplit : public testing::writer_test {
public:
    void SetUp() override {
        testing::writer_test::SetUp();
        std::filesystem::create_directory(path("cut"));
    }
    // The cut files' folder, holding nothing else.
    std::string cut(const std::string& name) const { return path("cut/" + name); }

    // The uncut continuous file of `d`'s records, and its header alone
    // (the file before the first record).
    std::string whole_file(const std::vector<at>& times, bool with_start = true) {
        HYP_Data d = acquisition_with(times);
        if (!with_start) d.start.reset();
        const auto all = d.records;
        d.records.clear();
        d.start_cont_saving(path("whole.dat"));
        header_ = file_text(path("whole.dat"));
        d.records = all;
        d.append_cont_saving();
        d.cont_stream.close();
        const std::string text = file_text(path("whole.dat"));
        std::filesystem::remove(path("whole.dat"));
        return text;
    }
    std::string header_;
};

struct split_case {
    const char* name;
    continuous_split split;
    std::vector<at> times;
    // The files expected, each with the indices (from 0) of its records.
    std::map<std::string, std::vector<int>> files;
};

const std::vector<split_case> cases = {
    {"an hour boundary",
     continuous_split::hourly,
     {{1, 7, 59, 59, 750}, {1, 8, 0, 0, 0}, {1, 8, 0, 0, 250}},
     {{"cruise_20260601T070000Z.dat", {0}}, {"cruise_20260601T080000Z.dat", {1, 2}}}},
    {"the first record exactly at a boundary",
     continuous_split::hourly,
     {{1, 8, 0, 0, 0}, {1, 8, 59, 59, 999}},
     {{"cruise_20260601T080000Z.dat", {0, 1}}}},
    {"a gap longer than a period gets no empty files",
     continuous_split::hourly,
     {{1, 8, 10, 0, 0}, {1, 8, 10, 0, 250}, {1, 11, 20, 0, 0}},
     {{"cruise_20260601T080000Z.dat", {0, 1}}, {"cruise_20260601T110000Z.dat", {2}}}},
    {"a day boundary, daily",
     continuous_split::daily,
     {{1, 8, 0, 0, 0}, {1, 23, 59, 59, 750}, {2, 0, 0, 0, 0}, {2, 13, 0, 0, 0}},
     {{"cruise_20260601T000000Z.dat", {0, 1}}, {"cruise_20260602T000000Z.dat", {2, 3}}}},
    {"a day boundary, hourly",
     continuous_split::hourly,
     {{1, 23, 59, 59, 750}, {2, 0, 0, 0, 0}},
     {{"cruise_20260601T230000Z.dat", {0}}, {"cruise_20260602T000000Z.dat", {1}}}},
    {"a meter clock that steps back names no earlier file",
     continuous_split::hourly,
     {{1, 8, 0, 0, 0}, {1, 7, 59, 59, 500}, {1, 8, 0, 1, 0}},
     {{"cruise_20260601T080000Z.dat", {0, 1, 2}}}},
};

// The records, fed as the data path gives them: all in one hand-over, and
// one at a time.
void run_case(ContinuousSplit& test, const split_case& c, std::size_t per_tick) {
    for (const auto& entry : std::filesystem::directory_iterator(test.cut(""))) std::filesystem::remove(entry);
    HYP_Data d = acquisition_with(c.times);
    const std::string whole = test.whole_file(c.times);
    const std::vector<std::string> whole_lines = lines_of(whole);
    const std::vector<std::string> header_lines = lines_of(test.header_);
    const std::vector<std::string> record_lines(whole_lines.begin() + static_cast<std::ptrdiff_t>(header_lines.size()),
                                                whole_lines.end());
    ASSERT_EQ(record_lines.size(), c.times.size());

    const auto all = d.records;
    d.records.clear();
    d.cont_split = c.split;
    d.start_cont_saving(test.cut("cruise.dat"));
    EXPECT_TRUE(files_in(test.cut("")).empty()) << "no file before its first record";
    while (d.records.size() < all.size()) {
        const std::size_t more = std::min(per_tick, all.size() - d.records.size());
        for (std::size_t i = 0; i < more; ++i) d.records.push_back(all[d.records.size()]);
        d.append_cont_saving();
    }
    d.cont_stream.close();
    EXPECT_EQ(d.cont_saved_count, all.size());

    const auto files = files_in(test.cut(""));
    std::vector<std::string> names, expected_names;
    for (const auto& [name, text] : files) names.push_back(name);
    for (const auto& [name, records] : c.files) expected_names.push_back(name);
    EXPECT_EQ(names, expected_names);
    for (const auto& [name, records] : c.files) {
        SCOPED_TRACE(name);
        std::string expected = test.header_;
        for (const int i : records) expected += record_lines[static_cast<std::size_t>(i)] + "\n";
        EXPECT_EQ(files.count(name) ? files.at(name) : std::string(), expected);
    }
}

TEST_F(ContinuousSplit, EachRecordOnceInTheFileOfItsPeriodEachFileWithTheWholeHeader) {
    for (const auto& c : cases) {
        for (const std::size_t per_tick : {std::size_t{100}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (per_tick == 1 ? ", one record per tick" : ", all at once"));
            run_case(*this, c, per_tick);
        }
    }
}

// Where the computer's clock is eight hours behind UTC the hours are UTC's
// all the same.
TEST_F(ContinuousSplit, PeriodsAreUtcWhateverTheTimeZone) {
    // The zone the test found, back whatever the test's outcome.
    struct time_zone {
        std::optional<std::string> was;
        explicit time_zone(const char* zone) {
            if (const char* tz = std::getenv("TZ")) was = tz;
            setenv("TZ", zone, 1);
            tzset();
        }
        ~time_zone() {
            if (was)
                setenv("TZ", was->c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } los_angeles("America/Los_Angeles");
    run_case(*this, cases[0], 1);
    run_case(*this, cases[3], 100);
}

TEST_F(ContinuousSplit, NeverWritesTheChosenFileAsAlways) {
    const std::vector<at> times = {{1, 7, 59, 59, 750}, {1, 8, 0, 0, 0}};
    HYP_Data d = acquisition_with(times);
    const std::string whole = whole_file(times);
    d.cont_split = continuous_split::never;
    d.start_cont_saving(cut("cruise.dat"));
    d.append_cont_saving();
    d.cont_stream.close();
    EXPECT_EQ(files_in(cut("")), (std::map<std::string, std::string>{{"cruise.dat", whole}}));
}

// Without the acquisition's start no record has a time on the calendar: the
// file is not cut.
TEST_F(ContinuousSplit, WithoutTheAcquisitionStartNothingIsCut) {
    const std::vector<at> times = {{1, 7, 59, 59, 750}, {1, 8, 0, 0, 0}};
    HYP_Data d = acquisition_with(times);
    d.start.reset();
    const std::string whole = whole_file(times, false);
    d.cont_split = continuous_split::hourly;
    d.start_cont_saving(cut("cruise.dat"));
    d.append_cont_saving();
    d.cont_stream.close();
    EXPECT_EQ(files_in(cut("")), (std::map<std::string, std::string>{{"cruise.dat", whole}}));
}

// The next hour's file cannot be opened (a folder of that name stands in
// its way): the append fails as a failed write does, the records after the
// boundary stay unsaved, and once the way is clear the file is made whole
// and nothing is written twice.
TEST_F(ContinuousSplit, ANextFileThatCannotBeOpenedIsTriedAgainWithNothingLostOrDoubled) {
    const std::vector<at> times = {{1, 7, 59, 59, 750}, {1, 8, 0, 0, 0}, {1, 8, 0, 0, 250}, {1, 9, 0, 0, 0}};
    HYP_Data d = acquisition_with(times);
    const std::vector<std::string> whole_lines = lines_of(whole_file(times));
    const std::size_t header_count = lines_of(header_).size();
    const auto line = [&](std::size_t i) { return whole_lines[header_count + i] + "\n"; };
    std::filesystem::create_directory(cut("cruise_20260601T080000Z.dat"));

    const auto all = d.records;
    d.records.assign(all.begin(), all.begin() + 3);
    d.cont_split = continuous_split::hourly;
    d.start_cont_saving(cut("cruise.dat"));
    EXPECT_EQ(failure_of([&] { d.append_cont_saving(); }), text_file::open_failed_text);
    EXPECT_EQ(d.cont_saved_count, 1u) << "the record before the boundary was saved";
    EXPECT_FALSE(d.cont_saving_ready());
    EXPECT_EQ(d.cont_file_path(), cut("cruise_20260601T080000Z.dat"));

    d.records = all;  // the acquisition goes on meanwhile
    std::filesystem::remove(cut("cruise_20260601T080000Z.dat"));
    d.resume_cont_saving(cut("cruise.dat"));
    d.append_cont_saving();
    d.cont_stream.close();
    EXPECT_EQ(files_in(cut("")), (std::map<std::string, std::string>{
                                      {"cruise_20260601T070000Z.dat", header_ + line(0)},
                                      {"cruise_20260601T080000Z.dat", header_ + line(1) + line(2)},
                                      {"cruise_20260601T090000Z.dat", header_ + line(3)},
                                  }));
}

// A write that failed mid-file is cut back and appended to, as an uncut
// file is: the period's file keeps its earlier records once.
TEST_F(ContinuousSplit, ResumingKeepsTheCurrentFilesRecords) {
    const std::vector<at> times = {{1, 8, 0, 0, 0}, {1, 8, 0, 0, 250}, {1, 8, 0, 0, 500}};
    HYP_Data d = acquisition_with(times);
    const std::vector<std::string> whole_lines = lines_of(whole_file(times));
    const std::size_t header_count = lines_of(header_).size();
    const auto line = [&](std::size_t i) { return whole_lines[header_count + i] + "\n"; };
    const auto all = d.records;
    d.records.assign(all.begin(), all.begin() + 2);
    d.cont_split = continuous_split::hourly;
    d.start_cont_saving(cut("cruise.dat"));
    d.append_cont_saving();
    d.cont_stream.close();
    {
        std::ofstream half(cut("cruise_20260601T080000Z.dat"), std::ios::app);
        half << "8000\t0.";  // part of a line a full disk left
    }
    d.records = all;
    d.resume_cont_saving(cut("cruise.dat"));
    d.append_cont_saving();
    d.cont_stream.close();
    EXPECT_EQ(files_in(cut("")), (std::map<std::string, std::string>{
                                      {"cruise_20260601T080000Z.dat", header_ + line(0) + line(1) + line(2)},
                                  }));
}

TEST(ContinuousSplitFileName, TheStampGoesBeforeTheExtension) {
    constexpr std::int64_t eight = june_1 + 8 * hour_s;
    const struct {
        const char* chosen;
        const char* expected;
    } names[] = {
        {"cruise.dat", "cruise_20260601T080000Z.dat"},
        {"/data/leg.2/cruise.dat", "/data/leg.2/cruise_20260601T080000Z.dat"},
        {"/data/leg.2/cruise", "/data/leg.2/cruise_20260601T080000Z"},
        {"cruise.raw.txt", "cruise.raw_20260601T080000Z.txt"},
        {"/data/.dat", "/data/.dat_20260601T080000Z"},
    };
    for (const auto& n : names) EXPECT_EQ(split_file_name(n.chosen, eight), n.expected) << n.chosen;
}

}  // namespace
}  // namespace brinmar
