/*
 * Loads and saves the program's settings through a settings store and applies the particulate ones
 * to a data set. load reads into a fresh reg and assigns it at the end, so a value that is absent
 * or rejected falls back to reg's default rather than to what this object held before. save writes
 * the fields in turn and throws a failure at the first write the store refuses, leaving the
 * earlier ones written. The continuous-split choice is stored separately as 0, 1 or 2.
 */
#include "app/settings.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>
#include <utility>

#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

std::string read_text(ui::settings_store& store, const char* name) {
    // An absent string reads as empty, which replaces reg's default for that field.
    return store.read_string(name).value_or(std::string{});
}

// Each read_ returns false, leaving `field` alone, when the value cannot be
// taken; chained with &&, the first such value ends the integer block.
bool read_number(ui::settings_store& store, const char* name, std::int32_t& field) {
    const auto value = store.read_int(name);
    if (!value) return false;
    field = *value;
    return true;
}

// A commport the 16-bit field cannot hold counts as a value of the wrong
// type rather than being wrapped round: a wrapped number would open a port
// nobody chose.
bool read_port_number(ui::settings_store& store, const char* name, std::int16_t& field) {
    // A stored 70000, for example, is refused; in load's chain it also stops the reads of
    // tab_index and autotemp.
    const auto value = store.read_int(name);
    if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
        *value > std::numeric_limits<std::int16_t>::max())
        return false;
    field = static_cast<std::int16_t>(*value);
    return true;
}

// An integer that must be 0 or 1; anything else leaves `field` alone.
void read_choice(ui::settings_store& store, const char* name, std::int32_t& field) {
    std::int32_t value = 0;
    // A stored 2, for example, leaves the field at its default.
    if (read_number(store, name, value) && (value == 0 || value == 1)) field = value;
}

void read_seconds(ui::settings_store& store, const char* name, double& field) {
    // The seconds are kept as text, written by save through shortest_text. A value that
    // whole_number rejects, or one that is negative or not finite, leaves the field alone.
    const auto text = store.read_string(name);
    if (!text) return;
    const auto value = whole_number(*text);
    if (value && particulate_seconds_valid(*value)) field = *value;
}

}  // namespace

// NaN and the infinities fail isfinite; 0 is accepted.
bool particulate_seconds_valid(double seconds) { return std::isfinite(seconds) && seconds >= 0.0; }

void apply_particulate_choices(const reg& settings, HYP_Data& data) {
    // The settings hold seconds and the data set milliseconds: 2.5 s becomes 2500 ms.
    data.switching.flush_ms = settings.particulate_flush_s * 1000.0;
    data.switching_from_steps.max_edge_ms = settings.particulate_max_edge_s * 1000.0;
    // Any value other than 1 selects marked.
    data.switching.span = settings.particulate_span == 1 ? particulate_span::inside : particulate_span::marked;
}

void reg::load(ui::settings_store& store) {
    reg loaded;
    loaded.tscorfile = read_text(store, "tscorfile");
    loaded.devfile = read_text(store, "devfile");
    loaded.repeatdir = read_text(store, "repeatdir");
    loaded.portname = read_text(store, "portname");
    // The chain stops at the first absent or rejected value, so the fields after it keep their
    // defaults even when they are stored. If ctd_temp is absent, for example, ctd_saln through
    // autotemp are never read.
    read_number(store, "ctd_time", loaded.ctd_time) && read_number(store, "ctd_pres", loaded.ctd_pres) &&
        read_number(store, "ctd_temp", loaded.ctd_temp) && read_number(store, "ctd_saln", loaded.ctd_saln) &&
        read_port_number(store, "commport", loaded.commport) &&
        read_number(store, "tab_index", loaded.tab_index) && read_number(store, "autotemp", loaded.autotemp);
    // autotemp is reset after the chain, so its stored value never survives a load.
    loaded.autotemp = 0;
    read_number(store, "reconnect", loaded.reconnect);
    // A missing value, or any value other than 0 or 1, becomes 0.
    if (!read_number(store, "ctd_time_unit", loaded.ctd_time_unit) ||
        (loaded.ctd_time_unit != 0 && loaded.ctd_time_unit != 1))
        loaded.ctd_time_unit = 0;
    loaded.netcdf_metadata = read_text(store, "netcdf_metadata");
    read_choice(store, "ctd_lag_relation", loaded.ctd_lag_relation);
    read_choice(store, "particulate_span", loaded.particulate_span);
    read_seconds(store, "particulate_flush_s", loaded.particulate_flush_s);
    read_seconds(store, "particulate_max_edge_s", loaded.particulate_max_edge_s);
    *this = std::move(loaded);
}

void reg::save(ui::settings_store& store) const {
    const auto check = [](bool written) {
        // Throwing at the first refused write leaves the store with the new values of the fields
        // before it and whatever it held for the fields after.
        if (!written) throw failure("Unable to write to registry!");
    };
    check(store.write_string("tscorfile", tscorfile));
    check(store.write_string("devfile", devfile));
    check(store.write_string("repeatdir", repeatdir));
    check(store.write_string("portname", portname));
    check(store.write_int("ctd_time", ctd_time));
    check(store.write_int("ctd_pres", ctd_pres));
    check(store.write_int("ctd_temp", ctd_temp));
    check(store.write_int("ctd_saln", ctd_saln));
    check(store.write_int("commport", commport));
    check(store.write_int("tab_index", tab_index));
    check(store.write_int("autotemp", autotemp));
    check(store.write_int("reconnect", reconnect));
    check(store.write_int("ctd_time_unit", ctd_time_unit));
    check(store.write_string("netcdf_metadata", netcdf_metadata));
    check(store.write_int("ctd_lag_relation", ctd_lag_relation));
    check(store.write_int("particulate_span", particulate_span));
    check(store.write_string("particulate_flush_s", shortest_text(particulate_flush_s)));
    check(store.write_string("particulate_max_edge_s", shortest_text(particulate_max_edge_s)));
}

continuous_split read_continuous_split(ui::settings_store& store) {
    // A missing or unknown stored value reads as never.
    switch (store.read_int(continuous_split_value).value_or(0)) {
        case 1: return continuous_split::hourly;
        case 2: return continuous_split::daily;
        default: return continuous_split::never;
    }
}

void write_continuous_split(ui::settings_store& store, continuous_split split) {
    const int stored = split == continuous_split::hourly ? 1 : split == continuous_split::daily ? 2 : 0;
    if (!store.write_int(continuous_split_value, stored)) throw failure("Unable to write to registry!");
}

}  // namespace brinmar
