/*
 * Tests that a freshly built command_table holds each action with the expected name, caption,
 * shortcut and enabled and visible state, and that no action has a handler. They also check that a
 * freshly built menu_bar lays out four menus whose items, separators, check marks and hints match
 * fixed lists. Menus are compared through shown, which turns each item into a shown_item by asking
 * menu_bar's static caption_of, shortcut_of and enabled_of with the table. That lets a bound
 * item's state depend on the table as well as on the menu.
 */
#include "app/command_table.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace brinmar {
namespace {

// One expected action; rows are matched to the table by id, so their order in initial_actions need
// not match the table's own order.
struct action_row {
    action_id id;
    std::string name, caption, shortcut;
    bool enabled, visible;
};

// The commands as the program starts, written out from the command list.
const std::vector<action_row> initial_actions = {
    {action_id::A_Start, "A_Start", "Start", "F1", true, true},
    {action_id::A_Stop, "A_Stop", "Stop", "F2", false, true},
    {action_id::A_SaveBinary, "A_SaveBinary", "Save Binary", "", false, true},
    {action_id::A_SaveFromDevice, "A_SaveFromDevice", "Save Raw Data From Device", "", false, true},
    {action_id::A_SaveWCorrections, "A_SaveWCorrections", "Save w/Corrections", "", true, true},
    {action_id::A_LoadCTD, "A_LoadCTD", "Load CTD Data", "", false, true},
    {action_id::A_Time, "A_Time", "Plot Time", "", true, true},
    {action_id::A_Spectra, "A_Spectra", "Plot Spectra", "", true, true},
    {action_id::A_Depth, "A_Depth", "Plot Depth", "", false, true},
    {action_id::A_ReferenceSpectra, "A_ReferenceSpectra", "Plot Reference Spectra", "", false, true},
    {action_id::A_SetSchedule, "A_SetSchedule", "Set Schedule...", "", true, false},
    {action_id::A_STD, "A_STD", "Plot Standard Deviation", "", true, true},
    {action_id::A_LoadBinary, "A_LoadBinary", "Open Binary File", "", true, true},
};

TEST(CommandTable, EveryActionStartsWithItsCaptionShortcutAndState) {
    const command_table table;
    // Stops before the loop on a count mismatch; with the thirteen distinct ids looked up below,
    // equal sizes mean the table holds exactly these actions.
    ASSERT_EQ(table.actions().size(), initial_actions.size());
    for (const auto& row : initial_actions) {
        const auto& a = table[row.id];
        // No label is streamed here because a failing name comparison already prints both names.
        EXPECT_EQ(a.name, row.name);
        EXPECT_EQ(a.caption, row.caption) << row.name;
        EXPECT_EQ(a.shortcut, row.shortcut) << row.name;
        EXPECT_EQ(a.enabled, row.enabled) << row.name;
        EXPECT_EQ(a.visible, row.visible) << row.name;
    }
}

TEST(CommandTable, HandlersAreEmptyUntilTheWindowFillsThem) {
    const command_table table;
    // A handler that tests false counts as empty; every action must start that way.
    for (const auto& a : table.actions()) EXPECT_FALSE(a.handler) << a.name;
}

// What the toolkit draws of one menu entry; "-" for a separator.
struct shown_item {
    std::string name, caption, shortcut;
    bool visible, enabled;
    // The defaulted comparison checks all five fields, so EXPECT_EQ can compare whole vectors, and
    // the operator below lets gtest print any differing item readably.
    bool operator==(const shown_item&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const shown_item& i) {
        return os << "{" << i.name << ", \"" << i.caption << "\", \"" << i.shortcut << "\", visible " << i.visible
                  << ", enabled " << i.enabled << "}";
    }
};

// Visibility is taken from the item itself, while caption, shortcut and enabled state come through
// menu_bar with the table.
std::vector<shown_item> shown(const menu& m, const command_table& table) {
    std::vector<shown_item> items;
    for (const auto& i : m.items) {
        // Separators become a fixed "-" row that is visible and enabled, so their other fields
        // never affect the comparison.
        if (i.separator)
            items.push_back({"-", "", "", true, true});
        else
            items.push_back({i.name, menu_bar::caption_of(i, table), menu_bar::shortcut_of(i, table), i.visible,
                             menu_bar::enabled_of(i, table)});
    }
    return items;
}

TEST(MenuBar, MenusAndItemsInOrderWithTheirCaptionsShortcutsAndStates) {
    const command_table table;
    const menu_bar bar;
    // Guards the indexes 0 to 3 used below.
    ASSERT_EQ(bar.menus().size(), 4u);
    EXPECT_EQ(bar.menus()[0].caption, "&File");
    EXPECT_EQ(bar.menus()[1].caption, "Options");
    EXPECT_EQ(bar.menus()[2].caption, "Graphs");
    EXPECT_EQ(bar.menus()[3].caption, "About");

    // M_Stop shows disabled and M_Start enabled, matching A_Stop starting disabled and A_Start
    // enabled; M_SaveWCorrections is hidden but still enabled.
    const std::vector<shown_item> file = {
        {"M_OpenData", "&Open ac File For Post Processing", "Ctrl+O", true, true},
        {"M_LoadCTD", "Load CTD Data", "", true, false},
        {"M_OpenBinary", "Open &Binary File For Post Processing", "", true, true},
        {"-", "", "", true, true},
        {"M_Start", "Start Acquisition", "F1", true, true},
        {"M_Stop", "Stop Acquisition and Save", "F2", true, false},
        {"-", "", "", true, true},
        {"M_SaveBinary", "Save Raw Binary From Device", "", true, false},
        {"M_SaveFromDevice", "Save Raw Data From Device", "", true, false},
        {"M_SaveWCorrections", "Save With Corrected Data From Device", "", false, true},
        {"M_SaveNetCDF", "Save As NetCDF\u2026", "", true, true},
        {"-", "", "", true, true},
        {"M_Exit", "Exit", "Ctrl+Q", true, true},
    };
    const std::vector<shown_item> options = {
        {"M_WaterCorrections", "Show Water Corrections", "", true, true},
        {"M_AutoTemp", "Automatically update temperature", "", false, true},
        {"M_Reconnect", "Reconnect automatically", "", true, true},
        {"M_NetcdfMetadata", "NetCDF Metadata\u2026", "", true, true},
        {"M_MeterTemperatures", "Meter Temperatures in Saved Raw Data", "", true, true},
        {"M_SplitNever", "Split continuous files: never", "", true, true},
        {"M_SplitHourly", "Split continuous files: hourly", "", true, true},
        {"M_SplitDaily", "Split continuous files: daily", "", true, true},
        {"M_Sealook", "Sealook Mode", "", false, true},
        {"SetSchedule1", "Set Schedule...", "", false, true},
    };
    // M_Depth is disabled like A_Depth at start, and M_Reference is both hidden and disabled.
    const std::vector<shown_item> graphs = {
        {"M_Time", "Plot Time", "", true, true},
        {"M_Depth", "Plot Depth", "", true, false},
        {"PlotSpectra1", "Plot Spectrum", "", true, true},
        {"-", "", "", true, true},
        {"M_Reference", "Plot Reference Spectra (flt only)", "", false, false},
        {"M_STD", "Plot Standard Deviation", "", false, true},
        {"-", "", "", true, true},
        {"M_ClockTime", "Clock Time on Time Axes", "", true, true},
    };
    const std::vector<shown_item> about = {
        {"AboutBrinmar1", "About Brinmar", "", true, true},
        {"M_ScatteringHelp", "Scattering corrections\u2026", "", true, true},
    };
    EXPECT_EQ(shown(bar.menus()[0], table), file);
    EXPECT_EQ(shown(bar.menus()[1], table), options);
    EXPECT_EQ(shown(bar.menus()[2], table), graphs);
    EXPECT_EQ(shown(bar.menus()[3], table), about);
}

// Scans every item of every menu in menu order.
TEST(MenuBar, OnlyTheOptionsAndClockTimeCarryACheckMarkAndAllStartUnchecked) {
    const menu_bar bar;
    std::vector<std::string> checkable;
    for (const auto& m : bar.menus())
        for (const auto& i : m.items) {
            // Names are collected in menu order, so the expected list also checks the order of the
            // checkable items.
            if (i.checkable) checkable.push_back(i.name);
            // Every item, checkable or not, must start unchecked.
            EXPECT_FALSE(i.checked) << i.name;
        }
    EXPECT_EQ(checkable, (std::vector<std::string>{"M_WaterCorrections", "M_AutoTemp", "M_Reconnect",
                                                   "M_NetcdfMetadata", "M_MeterTemperatures", "M_SplitNever",
                                                   "M_SplitHourly", "M_SplitDaily", "M_Sealook",
                                                   "M_ClockTime"}));
}

TEST(MenuBar, ABoundItemFollowsItsActionsEnabledState) {
    // Not const, because the test writes actions' enabled flags through operator[].
    command_table table;
    const menu_bar bar;
    // A_Depth starts disabled and A_Start enabled, so flipping each one proves that enabled_of
    // reads the table's current state in both directions rather than a fixed value.
    table[action_id::A_Depth].enabled = true;
    EXPECT_TRUE(menu_bar::enabled_of(bar.item("M_Depth"), table));
    table[action_id::A_Start].enabled = false;
    EXPECT_FALSE(menu_bar::enabled_of(bar.item("M_Start"), table));
}

TEST(MenuBar, TheFileMenuAndItsOpenItemCarryHints) {
    const menu_bar bar;
    EXPECT_EQ(bar.menus()[0].hint, "File related commands");
    // The hint is compared as a single string, including the '|' between its two parts.
    EXPECT_EQ(bar.item("M_OpenData").hint, "Open|Open a file");
}

}  // namespace
}  // namespace brinmar
