#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include "data/continuous_split.h"
#include "data/data_set.h"
#include "data/filtered_switching.h"
#include "ui/settings_store.h"

namespace brinmar {

// The settings the program keeps between runs, one field per stored value
// (the value names are the field names). Fields are plain: the main window
// changes them and calls save().
class reg {
public:
    std::int32_t tab_index = 0;  // the tab shown at start-up
    std::int32_t autotemp = 0;   // 1: update the temperature box from the meter
    std::int32_t ctd_time = 1;   // CTD file columns, counted from 1
    std::int32_t ctd_temp = 3;
    std::int32_t ctd_saln = 5;
    std::int32_t ctd_pres = 2;
    std::int16_t commport = 1;   // COM port number
    std::string devfile;         // device file path
    std::string tscorfile;       // kept and written back; nothing uses it
    std::string repeatdir;       // folder of scheduled saves
    std::string portname;        // serial device path (Linux); empty: use commport
    std::int32_t reconnect = 1;  // 1: a port that went away is opened again until it returns
    std::int32_t ctd_time_unit = 0;  // the CTD file's time column: 0 milliseconds, 1 seconds
    // The file of ACDD attributes (read_netcdf_metadata) that Save As NetCDF
    // gives every file; empty: none.
    std::string netcdf_metadata;
    // How the series of "Launch Time Lag Utility" follows the CTD
    // temperature: 0 rises, 1 falls (brinmar-process's --ctd-lag-relation).
    std::int32_t ctd_lag_relation = 0;
    // "Save Particulate"'s choices, as brinmar-process particulate's --flush,
    // --max-edge and --particulate-span: seconds (particulate_seconds_valid),
    // and the records outside the filtered periods' span 0 marked, 1 left out.
    double particulate_flush_s = switching_settings{}.flush_ms / 1000.0;
    double particulate_max_edge_s = switching_detection{}.max_edge_ms / 1000.0;
    std::int32_t particulate_span = 0;

    // Replaces every field from `store`, in the order tscorfile, devfile,
    // repeatdir, portname (a missing value or one that is not a string gives
    // empty text), then ctd_time, ctd_pres, ctd_temp, ctd_saln, commport,
    // tab_index, autotemp: the first of these that is missing, not an integer,
    // or (commport) outside the 16-bit range ends the reading, and it and
    // every later one take their defaults. autotemp then becomes 0 whatever
    // was stored, so the option always starts off. reconnect is read on its
    // own: settings older than it, or a value that is not an integer, leave
    // it on. ctd_time_unit too: a value missing, not an integer or other
    // than 0 and 1 gives milliseconds, as CTD files were read before the
    // choice. netcdf_metadata, read on its own too, is empty when missing or
    // not a string. ctd_lag_relation and particulate_span, each on its own,
    // take their default when missing, not an integer or other than 0 and
    // 1; particulate_flush_s and particulate_max_edge_s (stored as text) when
    // missing or not a number that particulate_seconds_valid takes. Never
    // throws and never writes: a missing store gives the defaults.
    void load(ui::settings_store& store);

    // Writes tscorfile, devfile, repeatdir, portname as strings, then
    // ctd_time, ctd_pres, ctd_temp, ctd_saln, commport, tab_index, autotemp,
    // reconnect, ctd_time_unit as integers, then netcdf_metadata as a string,
    // ctd_lag_relation and particulate_span as integers, and
    // particulate_flush_s and particulate_max_edge_s as the shortest text
    // that reads back as the same number, creating the store when missing. Throws
    // brinmar::failure("Unable to write to registry!") at the first value the
    // store refuses; later values are not written. The fields are unchanged
    // either way.
    void save(ui::settings_store& store) const;
};

// A time Save Particulate takes (its flush time, its longest edge): finite
// and 0 s or more, the range brinmar-process particulate checks.
bool particulate_seconds_valid(double seconds);

// The particulate choices of `settings` applied to the switching settings
// of `data`, as brinmar-process particulate applies its options.
void apply_particulate_choices(const reg& settings, HYP_Data& data);

// "Split continuous files": stored on its own as continuous_split_value, 0
// never, 1 hourly, 2 daily. A value missing, not an integer or another
// number reads as never, so that a file is cut only when someone chose it.
inline constexpr const char* continuous_split_value = "splitcontinuous";
continuous_split read_continuous_split(ui::settings_store& store);
// Throws brinmar::failure("Unable to write to registry!") when the store
// refuses the value.
void write_continuous_split(ui::settings_store& store, continuous_split split);

}  // namespace brinmar
