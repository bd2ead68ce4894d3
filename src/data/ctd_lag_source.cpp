// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "data/ctd_lag.h"
#include "data/data_set.h"
#include "instrument/failure.h"

namespace brinmar {

// The data set's edge of the lag search: its series handed over as plain lists.
lag_estimate HYP_Data::estimate_ctd_lag(int source, int channel, const lag_settings& settings) const {
    // The CTD file must hold rows and there must be records. The onboard source must be usable,
    // and a channel must lie within the wavelengths unless the onboard source is chosen.
    if (ctd_file.rows.empty()) throw failure("The CTD file holds no data.");
    if (records.empty()) throw failure("There are no records to merge CTD data with.");
    if (source == lag_source_onboard && !onboard_temperatures) throw failure(onboard_refusal_text());
    if (source != lag_source_onboard && (channel < 0 || static_cast<std::size_t>(channel) >= a_wl.size()))
        throw failure("Channel " + std::to_string(channel) + " is not in the data.");
    const auto ch = static_cast<std::size_t>(channel);
    std::vector<double> meter_time, meter_values, ctd_time, ctd_values;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const record_view r = records[i];
        double value;
        if (source == lag_source_onboard) {
            // When there are fewer onboard rows than records, the meter series stops at the last
            // onboard row.
            if (i >= onboard_per_line.rows.size()) break;
            value = onboard_per_line.rows[i].temp;
        } else {
            const channel_values values = source == lag_source_a ? r.a : r.c;
            // Records with too few values for the channel are skipped, so the series keeps only
            // paired times.
            if (ch >= values.size()) continue;
            value = values[ch];
        }
        meter_time.push_back(r.time);
        meter_values.push_back(value);
    }
    // The CTD side is always its temperature, with the times load stored in milliseconds.
    for (const CTD_Data::ctd_struct& row : ctd_file.rows) {
        ctd_time.push_back(row.time);
        ctd_values.push_back(row.temp);
    }
    // Qualified so that the free function is called, not this member of the same name.
    return brinmar::estimate_ctd_lag(meter_time, meter_values, ctd_time, ctd_values, settings);
}

}  // namespace brinmar
