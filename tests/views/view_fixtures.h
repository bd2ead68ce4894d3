#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "data/data_set.h"
#include "views/record_selection.h"

namespace brinmar::testing {

// Keeps every pick a view sends, in order.
class recording_selection : public record_selection {
public:
    struct picked_line {
        bool from_a;
        int line;
        friend bool operator==(const picked_line&, const picked_line&) = default;
    };
    struct grabbed_range {
        bool flag;
        int first;
        int last;
        friend bool operator==(const grabbed_range&, const grabbed_range&) = default;
    };

    void select_line(bool from_a, int l) override { lines.push_back({from_a, l}); }
    void select_range(bool flag, int first, int last) override { ranges.push_back({flag, first, last}); }

    std::vector<picked_line> lines;
    std::vector<grabbed_range> ranges;
};

// A data set with its own a and c wavelength lists (nm) and no corrections
// switched on, so every corrected value is the stored one.
inline HYP_Data data_set_with_lists(const std::vector<double>& a_wl, const std::vector<double>& c_wl) {
    HYP_Data d;
    d.kind = HYP_Data::hyp_kind;
    d.a_wl.assign(a_wl.begin(), a_wl.end());
    d.c_wl.assign(c_wl.begin(), c_wl.end());
    d.num_wl = static_cast<int>(a_wl.size());
    return d;
}

// A record at `time_ms` whose every a and c value is `value`.
inline hyp_data flat_record(double time_ms, std::size_t channels, double value = 0.0) {
    return {time_ms, std::vector<double>(channels, value), std::vector<double>(channels, value)};
}

// Merges CTD rows (time, pressure, salinity, temperature) into the data set
// the way a loaded CTD file is merged.
inline void merge_ctd_rows(HYP_Data& d, std::initializer_list<CTD_Data::ctd_struct> rows) {
    d.ctd_file.rows.assign(rows);
    d.merge_ctd();
}

}  // namespace brinmar::testing
