#include "app/settings.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "instrument/failure.h"
#include "ui_fakes.h"

namespace brinmar {
namespace {

using fakes::stored_value;
using memory_store = fakes::memory_settings_store;

// The seven integers in the order they are read.
struct numbers {
    std::int32_t ctd_time, ctd_pres, ctd_temp, ctd_saln, commport, tab_index, autotemp;
    bool operator==(const numbers&) const = default;
};

numbers numbers_of(const reg& r) {
    return {r.ctd_time, r.ctd_pres, r.ctd_temp, r.ctd_saln, r.commport, r.tab_index, r.autotemp};
}

void PrintTo(const numbers& n, std::ostream* os) {
    *os << "{ctd_time " << n.ctd_time << ", ctd_pres " << n.ctd_pres << ", ctd_temp " << n.ctd_temp
        << ", ctd_saln " << n.ctd_saln << ", commport " << n.commport << ", tab_index " << n.tab_index
        << ", autotemp " << n.autotemp << "}";
}

constexpr numbers defaults{1, 2, 3, 5, 1, 0, 0};

// A store as a user's machine holds it after some use: every value present
// and none at its default.
std::map<std::string, stored_value> used_store() {
    return {
        {"tscorfile", std::string("C:\\ts\\tscor.txt")},
        {"devfile", std::string("C:\\meter\\acs007.dev")},
        {"repeatdir", std::string("D:\\casts")},
        {"portname", std::string("/dev/ttyUSB0")},
        {"ctd_time", 4},
        {"ctd_pres", 6},
        {"ctd_temp", 7},
        {"ctd_saln", 8},
        {"commport", 9},
        {"tab_index", 1},
        {"autotemp", 1},
        {"reconnect", 0},
        {"ctd_time_unit", 1},
        {"netcdf_metadata", std::string("/home/ship/cruise_ab1234.txt")},
        {"ctd_lag_relation", 1},
        {"particulate_span", 1},
        {"particulate_flush_s", std::string("12.5")},
        {"particulate_max_edge_s", std::string("0")},
    };
}

TEST(Settings, FirstStartWithAnEmptyStoreGivesEveryDefault) {
    memory_store store;
    reg r;
    r.load(store);

    EXPECT_EQ(numbers_of(r), defaults);
    EXPECT_EQ(r.tscorfile, "");
    EXPECT_EQ(r.devfile, "");
    EXPECT_EQ(r.repeatdir, "");
    EXPECT_EQ(r.portname, "");
    EXPECT_TRUE(store.writes.empty()) << "loading must not create the store";
}

// Stores `value` under `name` in `store`; nullopt removes the value.
void put(memory_store& store, const char* name, const std::optional<stored_value>& value) {
    if (value)
        store.values[name] = *value;
    else
        store.values.erase(name);
}

TEST(Settings, TheFirstIntegerThatCannotBeTakenEndsTheBlock) {
    const std::optional<stored_value> missing;
    struct {
        const char* name;
        const char* value_name;  // nullptr: the used store as it is
        std::optional<stored_value> stored;
        numbers expected;
    } cases[] = {
        // Every value read; autotemp always starts off.
        {"all present", nullptr, missing, {4, 6, 7, 8, 9, 1, 0}},
        {"ctd_time missing", "ctd_time", missing, defaults},
        {"ctd_pres a string", "ctd_pres", std::string("6"), {4, 2, 3, 5, 1, 0, 0}},
        {"ctd_saln missing", "ctd_saln", missing, {4, 6, 7, 5, 1, 0, 0}},
        {"commport a string", "commport", std::string("COM9"), {4, 6, 7, 8, 1, 0, 0}},
        {"tab_index missing", "tab_index", missing, {4, 6, 7, 8, 9, 0, 0}},
        {"autotemp a string", "autotemp", std::string("1"), {4, 6, 7, 8, 9, 1, 0}},
        {"autotemp missing", "autotemp", missing, {4, 6, 7, 8, 9, 1, 0}},
        // A commport the 16-bit field cannot hold counts as a value of the
        // wrong type; within the range it is taken as stored.
        {"commport 32767", "commport", std::int32_t{32767}, {4, 6, 7, 8, 32767, 1, 0}},
        {"commport 32768", "commport", std::int32_t{32768}, {4, 6, 7, 8, 1, 0, 0}},
        {"commport 70000", "commport", std::int32_t{70000}, {4, 6, 7, 8, 1, 0, 0}},
        {"commport -32769", "commport", std::int32_t{-32769}, {4, 6, 7, 8, 1, 0, 0}},
        {"commport 0", "commport", std::int32_t{0}, {4, 6, 7, 8, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values = used_store();
        if (c.value_name) put(store, c.value_name, c.stored);
        reg r;
        r.load(store);

        EXPECT_EQ(numbers_of(r), c.expected);
        EXPECT_EQ(r.devfile, "C:\\meter\\acs007.dev") << "the strings are read before the block";
        EXPECT_EQ(r.portname, "/dev/ttyUSB0");
    }
}

TEST(Settings, AStringThatIsMissingOrNotAStringLoadsEmpty) {
    struct {
        const char* name;
        std::optional<stored_value> stored;
        const char* expected;
    } cases[] = {
        {"a path", std::string("C:\\meter\\other.dev"), "C:\\meter\\other.dev"},
        {"missing", std::nullopt, ""},
        {"an integer", std::int32_t{7}, ""},
    };
    const struct {
        const char* value_name;
        std::string reg::*field;
    } fields[] = {
        {"tscorfile", &reg::tscorfile},
        {"devfile", &reg::devfile},
        {"repeatdir", &reg::repeatdir},
        {"portname", &reg::portname},
        {"netcdf_metadata", &reg::netcdf_metadata},
    };
    for (const auto& f : fields) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.value_name) + ", " + c.name);
            memory_store store;
            store.values = used_store();
            put(store, f.value_name, c.stored);
            reg r;
            r.load(store);

            EXPECT_EQ(r.*f.field, c.expected);
            EXPECT_EQ(numbers_of(r), (numbers{4, 6, 7, 8, 9, 1, 0})) << "a bad string does not stop the integers";
        }
    }
}

TEST(Settings, LoadingReplacesWhatTheObjectHeld) {
    memory_store store;
    store.values = {{"ctd_time", 4}, {"ctd_pres", std::string("x")}};
    reg r;
    r.devfile = "C:\\old.dev";
    r.ctd_temp = 11;
    r.commport = 4;
    r.load(store);

    EXPECT_EQ(r.devfile, "");
    EXPECT_EQ(numbers_of(r), (numbers{4, 2, 3, 5, 1, 0, 0}));
}

reg changed_settings() {
    reg r;
    r.tscorfile = "C:\\ts\\tscor.txt";
    r.devfile = "C:\\meter\\acs007.dev";
    r.repeatdir = "D:\\casts";
    r.portname = "/dev/ttyUSB0";
    r.ctd_time = 4;
    r.ctd_pres = 6;
    r.ctd_temp = 7;
    r.ctd_saln = 8;
    r.commport = 9;
    r.tab_index = 1;
    r.autotemp = 1;
    r.reconnect = 0;
    r.ctd_time_unit = 1;
    r.netcdf_metadata = "/home/ship/cruise_ab1234.txt";
    r.ctd_lag_relation = 1;
    r.particulate_span = 1;
    r.particulate_flush_s = 12.5;
    r.particulate_max_edge_s = 0.0;
    return r;
}

TEST(Settings, SaveWritesEveryValueWithItsTypeInOrder) {
    memory_store store;
    changed_settings().save(store);

    const std::vector<std::string> expected_writes = {
        "tscorfile:string", "devfile:string",  "repeatdir:string", "portname:string",
        "ctd_time:int",     "ctd_pres:int",    "ctd_temp:int",     "ctd_saln:int",
        "commport:int",     "tab_index:int",   "autotemp:int",     "reconnect:int",
        "ctd_time_unit:int",
        "netcdf_metadata:string",
        "ctd_lag_relation:int", "particulate_span:int", "particulate_flush_s:string",
        "particulate_max_edge_s:string",
    };
    EXPECT_EQ(store.writes, expected_writes);
    EXPECT_EQ(store.values, used_store());
}

TEST(Settings, SaveWritesDefaultsToo) {
    memory_store store;
    reg{}.save(store);

    const std::map<std::string, stored_value> expected = {
        {"tscorfile", std::string()}, {"devfile", std::string()}, {"repeatdir", std::string()},
        {"portname", std::string()},  {"ctd_time", 1},            {"ctd_pres", 2},
        {"ctd_temp", 3},              {"ctd_saln", 5},            {"commport", 1},
        {"tab_index", 0},             {"autotemp", 0},           {"reconnect", 1},
        {"ctd_time_unit", 0},
        {"netcdf_metadata", std::string()},
        {"ctd_lag_relation", 0}, {"particulate_span", 0},
        {"particulate_flush_s", std::string("30")}, {"particulate_max_edge_s", std::string("60")},
    };
    EXPECT_EQ(store.values, expected);
}

TEST(Settings, SaveToAStoreThatCannotBeWrittenFails) {
    memory_store store;
    store.writable = false;
    const reg r = changed_settings();
    try {
        r.save(store);
        FAIL() << "no failure";
    } catch (const failure& e) {
        EXPECT_STREQ(e.what(), "Unable to write to registry!");
    }
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(r.devfile, "C:\\meter\\acs007.dev") << "the settings in memory keep their values";
    EXPECT_EQ(numbers_of(r), (numbers{4, 6, 7, 8, 9, 1, 1}));
}

TEST(Settings, AValueTheStoreRefusesStopsTheSave) {
    memory_store store;
    store.refused_name = "ctd_temp";
    try {
        changed_settings().save(store);
        FAIL() << "no failure";
    } catch (const failure& e) {
        EXPECT_STREQ(e.what(), "Unable to write to registry!");
    }
    const std::vector<std::string> expected_writes = {
        "tscorfile:string", "devfile:string", "repeatdir:string", "portname:string",
        "ctd_time:int",     "ctd_pres:int",
    };
    EXPECT_EQ(store.writes, expected_writes);
}

TEST(Settings, SavedSettingsLoadBackExceptTheAutomaticTemperature) {
    memory_store store;
    changed_settings().save(store);
    reg r;
    r.load(store);

    EXPECT_EQ(r.tscorfile, "C:\\ts\\tscor.txt");
    EXPECT_EQ(r.devfile, "C:\\meter\\acs007.dev");
    EXPECT_EQ(r.repeatdir, "D:\\casts");
    EXPECT_EQ(r.portname, "/dev/ttyUSB0");
    EXPECT_EQ(numbers_of(r), (numbers{4, 6, 7, 8, 9, 1, 0}));
    EXPECT_EQ(r.ctd_time_unit, 1);
    EXPECT_EQ(r.ctd_lag_relation, 1);
    EXPECT_EQ(r.particulate_span, 1);
    EXPECT_EQ(r.particulate_flush_s, 12.5);
    EXPECT_EQ(r.particulate_max_edge_s, 0.0);
}

TEST(Settings, APortNameSurvivesASaveAndALoad) {
    struct {
        const char* name;
        const char* portname;
    } cases[] = {
        {"usb adapter", "/dev/ttyUSB0"},
        {"pseudo-terminal", "/dev/pts/17"},
        {"by id, with spaces", "/dev/serial/by-id/usb-FTDI_FT232R USB UART_A1-if00-port0"},
        {"none chosen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values["portname"] = std::string("/dev/ttyS3");  // from an earlier run
        reg saved;
        saved.portname = c.portname;
        saved.save(store);
        reg loaded;
        loaded.load(store);
        EXPECT_EQ(loaded.portname, c.portname);
    }
}

// Settings from before the option leave it on, and so does any value that
// is not an integer; the integer block ending early does not reach it.
TEST(Settings, ReconnectIsReadOnItsOwn) {
    const std::optional<stored_value> missing;
    struct {
        const char* name;
        std::optional<stored_value> reconnect;
        bool block_ends_early;
        std::int32_t expected;
    } cases[] = {
        {"missing", missing, false, 1},
        {"off", stored_value{0}, false, 0},
        {"on", stored_value{1}, false, 1},
        {"a string", stored_value{std::string("0")}, false, 1},
        {"off after a broken block", stored_value{0}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values = used_store();
        put(store, "reconnect", c.reconnect);
        if (c.block_ends_early) store.values.erase("ctd_time");
        reg r;
        r.load(store);
        EXPECT_EQ(r.reconnect, c.expected);
    }
}

// The CTD time unit is read on its own too: settings from before the
// choice, and any value that is not 0 or 1, read CTD times in milliseconds.
TEST(Settings, TheCtdTimeUnitIsReadOnItsOwn) {
    const std::optional<stored_value> missing;
    struct {
        const char* name;
        std::optional<stored_value> unit;
        bool block_ends_early;
        std::int32_t expected;
    } cases[] = {
        {"missing", missing, false, 0},
        {"milliseconds", stored_value{0}, false, 0},
        {"seconds", stored_value{1}, false, 1},
        {"a unit that does not exist", stored_value{2}, false, 0},
        {"a string", stored_value{std::string("1")}, false, 0},
        {"seconds after a broken block", stored_value{1}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values = used_store();
        put(store, "ctd_time_unit", c.unit);
        if (c.block_ends_early) store.values.erase("ctd_time");
        reg r;
        r.load(store);
        EXPECT_EQ(r.ctd_time_unit, c.expected);
    }
}

// The lag relation and Save Particulate's choices are read each on its own:
// settings from before them, and values the choices cannot take (a relation
// or span other than 0 and 1, a time below 0, not finite or not a number),
// give the defaults brinmar-process particulate has.
TEST(Settings, TheLagRelationAndParticulateChoicesAreCheckedWhenRead) {
    const std::optional<stored_value> missing;
    struct {
        const char* name;
        const char* value_name;
        std::optional<stored_value> value;
        std::int32_t relation, span;
        double flush_s, max_edge_s;
    } cases[] = {
        {"relation missing", "ctd_lag_relation", missing, 0, 1, 12.5, 0},
        {"falls", "ctd_lag_relation", stored_value{1}, 1, 1, 12.5, 0},
        {"a third relation", "ctd_lag_relation", stored_value{2}, 0, 1, 12.5, 0},
        {"a relation as text", "ctd_lag_relation", stored_value{std::string("1")}, 0, 1, 12.5, 0},
        {"span missing", "particulate_span", missing, 1, 0, 12.5, 0},
        {"span -1", "particulate_span", stored_value{-1}, 1, 0, 12.5, 0},
        {"flush missing", "particulate_flush_s", missing, 1, 1, 30, 0},
        {"flush below 0", "particulate_flush_s", stored_value{std::string("-1")}, 1, 1, 30, 0},
        {"flush not a number", "particulate_flush_s", stored_value{std::string("30 s")}, 1, 1, 30, 0},
        {"flush infinite", "particulate_flush_s", stored_value{std::string("inf")}, 1, 1, 30, 0},
        {"flush as an integer", "particulate_flush_s", stored_value{45}, 1, 1, 30, 0},
        {"edge a fraction", "particulate_max_edge_s", stored_value{std::string("2.25")}, 1, 1, 12.5, 2.25},
        {"edge nan", "particulate_max_edge_s", stored_value{std::string("nan")}, 1, 1, 12.5, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values = used_store();
        put(store, c.value_name, c.value);
        reg r;
        r.load(store);
        EXPECT_EQ(r.ctd_lag_relation, c.relation);
        EXPECT_EQ(r.particulate_span, c.span);
        EXPECT_EQ(r.particulate_flush_s, c.flush_s);
        EXPECT_EQ(r.particulate_max_edge_s, c.max_edge_s);
    }
}

// Only a value someone chose cuts a file; anything else is never.
TEST(Settings, SplittingContinuousFilesIsReadOnItsOwnAndNeverUnlessChosen) {
    const std::optional<stored_value> missing;
    struct {
        const char* name;
        std::optional<stored_value> stored;
        continuous_split expected;
    } cases[] = {
        {"missing", missing, continuous_split::never},
        {"never", stored_value{0}, continuous_split::never},
        {"hourly", stored_value{1}, continuous_split::hourly},
        {"daily", stored_value{2}, continuous_split::daily},
        {"a choice that does not exist", stored_value{3}, continuous_split::never},
        {"negative", stored_value{-1}, continuous_split::never},
        {"a string", stored_value{std::string("1")}, continuous_split::never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_store store;
        store.values = used_store();
        put(store, continuous_split_value, c.stored);
        EXPECT_EQ(read_continuous_split(store), c.expected);
    }
    for (const auto split : {continuous_split::never, continuous_split::hourly, continuous_split::daily}) {
        memory_store store;
        write_continuous_split(store, split);
        EXPECT_EQ(read_continuous_split(store), split);
    }
    memory_store refusing;
    refusing.writable = false;
    try {
        write_continuous_split(refusing, continuous_split::daily);
        ADD_FAILURE() << "no failure";
    } catch (const failure& e) {
        EXPECT_STREQ(e.what(), "Unable to write to registry!");
    }
}

}  // namespace

}  // namespace brinmar
