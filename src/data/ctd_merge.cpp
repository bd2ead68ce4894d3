// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "data/data_set.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr std::size_t progress_every = 1000;

}  // namespace

void HYP_Data::merge_ctd() { merge_ctd(true); }

void HYP_Data::merge_ctd(bool refuse_without_overlap) {
    const auto& ctd = ctd_file.rows;
    if (ctd.empty()) throw failure("The CTD file holds no data.");
    if (records.empty()) throw failure("There are no records to merge CTD data with.");

    // A CTD on another unit or clock than the records would hand every
    // record the same end row without a word.
    const double ctd_first = ctd.front().time, ctd_last = ctd.back().time;
    std::size_t outside = 0;
    double first = records[0].time + ctd_lag_ms, last = first;
    for (std::size_t line = 0; line < records.size(); ++line) {
        const double t = records[line].time + ctd_lag_ms;
        first = std::min(first, t);
        last = std::max(last, t);
        if (!(t >= ctd_first && t <= ctd_last)) ++outside;
    }
    const std::string ctd_span = "(" + general_text(ctd_first, 10) + " to " + general_text(ctd_last, 10) + " ms)";
    // One row has no span: it is the one sample for every record.
    if (ctd.size() == 1) outside = 0;
    if (outside == records.size() && refuse_without_overlap)
        throw failure("The CTD file's times " + ctd_span + " do not overlap the records' (" + general_text(first, 10) +
                      " to " + general_text(last, 10) +
                      " ms, the lag included).  Is the CTD time in seconds, or on another clock?");
    if (outside > 0)
        helper->warning(std::to_string(outside) + " of " + std::to_string(records.size()) +
                        " records lie outside the CTD file's times " + ctd_span +
                        "; they were given its first or last row.");

    // Records of an acquisition or a raw import come without rows.
    while (ctd_per_line.rows.size() < records.size()) ctd_per_line.rows.emplace_back();
    while (onboard_per_line.rows.size() < records.size()) onboard_per_line.rows.emplace_back();

    // Records and CTD rows both run forward in time, so the nearest row never
    // lies behind the previous record's. The row moves on only while the next
    // row with another time is strictly nearer: ties keep the earlier row, and
    // a run of rows sharing one time is passed over as one.
    std::size_t best = 0;
    const auto next_time_after = [&](std::size_t i) {
        std::size_t j = i + 1;
        while (j < ctd.size() && ctd[j].time == ctd[i].time) ++j;
        return j;
    };
    std::size_t next = next_time_after(best);
    for (std::size_t line = 0; line < records.size(); ++line) {
        const double t = records[line].time + ctd_lag_ms;
        while (next < ctd.size() && std::abs(t - ctd[next].time) < std::abs(t - ctd[best].time)) {
            best = next;
            next = next_time_after(best);
        }
        CTD_Data::ctd_struct& row = ctd_per_line.rows[line];
        row = ctd[best];
        row.time = records[line].time;
        if (line % progress_every == 0 || line + 1 == records.size()) {
            status_text = "Merging line " + std::to_string(line) + " to CTD";
            helper->progress(status_text);
        }
    }
    status_text = "Merge complete.";
    helper->progress(status_text);
    ctd_merged = true;
    ctd_merged_lag_ms = ctd_lag_ms;
}

}  // namespace brinmar
