/*
 * Builds the main window's starting command table and menu bar, and works out what a menu item
 * shows. The constructor lists one action per action_id in the enum's order, which an assertion
 * checks. The menu bar lists items that are either bound to an action or carry a command of their
 * own. A bound item always takes its shortcut and enabled state from its action, and takes the
 * action's caption only when its own caption is empty.
 */
#include "app/command_table.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>
#include <utility>

namespace brinmar {

namespace {

// The handler is left empty for the main window to fill; visible defaults to true, so only
// A_SetSchedule passes false.
action make(action_id id, std::string name, std::string caption, std::string shortcut, bool enabled,
            bool visible = true) {
    return action{id, std::move(name), std::move(caption), std::move(shortcut), enabled, visible, {}};
}

// An empty caption makes caption_of fall back to the action's caption; the shortcut stays empty
// because shortcut_of never reads it for a bound item.
menu_item bound_to(std::string name, action_id id, std::string caption = {}, bool visible = true) {
    menu_item item;
    item.name = std::move(name);
    item.bound = id;
    item.caption = std::move(caption);
    item.visible = visible;
    return item;
}

// Leaves bound empty, so caption_of and shortcut_of use these texts and enabled_of always reports
// the item enabled.
menu_item own(std::string name, std::string caption, std::string shortcut = {}, bool visible = true) {
    menu_item item;
    item.name = std::move(name);
    item.caption = std::move(caption);
    item.shortcut = std::move(shortcut);
    item.visible = visible;
    return item;
}

// Unlike own, visible has no default here, so every check item states it; the item starts
// unchecked.
menu_item check_item(std::string name, std::string caption, bool visible) {
    menu_item item = own(std::move(name), std::move(caption), {}, visible);
    item.checkable = true;
    return item;
}

menu_item with_hint(menu_item item, std::string hint) {
    item.hint = std::move(hint);
    return item;
}

// A separator has an empty name, and item() skips separators, so no lookup ever returns one.
menu_item separator() {
    menu_item item;
    item.separator = true;
    return item;
}

}  // namespace

command_table::command_table()
    : actions_{
          make(action_id::A_Start, "A_Start", "Start", "F1", true),
          make(action_id::A_Stop, "A_Stop", "Stop", "F2", false),
          make(action_id::A_SaveBinary, "A_SaveBinary", "Save Binary", "", false),
          make(action_id::A_SaveFromDevice, "A_SaveFromDevice", "Save Raw Data From Device", "", false),
          make(action_id::A_SaveWCorrections, "A_SaveWCorrections", "Save w/Corrections", "", true),
          make(action_id::A_LoadCTD, "A_LoadCTD", "Load CTD Data", "", false),
          make(action_id::A_Time, "A_Time", "Plot Time", "", true),
          make(action_id::A_Spectra, "A_Spectra", "Plot Spectra", "", true),
          make(action_id::A_Depth, "A_Depth", "Plot Depth", "", false),
          make(action_id::A_ReferenceSpectra, "A_ReferenceSpectra", "Plot Reference Spectra", "", false),
          // Enabled but hidden: its only item is hidden too.
          make(action_id::A_SetSchedule, "A_SetSchedule", "Set Schedule...", "", true, false),
          make(action_id::A_STD, "A_STD", "Plot Standard Deviation", "", true),
          make(action_id::A_LoadBinary, "A_LoadBinary", "Open Binary File", "", true),
      } {
    // operator[] indexes by the enum value, so the position in the list must equal the id;
    // swapping A_Time and A_Depth, for example, trips this in a debug build.
    for (std::size_t i = 0; i < actions_.size(); ++i) assert(static_cast<std::size_t>(actions_[i].id) == i);
}

menu_bar::menu_bar()
    : menus_{
          {"&File",
           "File related commands",
           {
               with_hint(own("M_OpenData", "&Open ac File For Post Processing", "Ctrl+O"), "Open|Open a file"),
               bound_to("M_LoadCTD", action_id::A_LoadCTD),
               own("M_OpenBinary", "Open &Binary File For Post Processing"),
               separator(),
               bound_to("M_Start", action_id::A_Start, "Start Acquisition"),
               bound_to("M_Stop", action_id::A_Stop, "Stop Acquisition and Save"),
               separator(),
               bound_to("M_SaveBinary", action_id::A_SaveBinary, "Save Raw Binary From Device"),
               bound_to("M_SaveFromDevice", action_id::A_SaveFromDevice),
               bound_to("M_SaveWCorrections", action_id::A_SaveWCorrections,
                        "Save With Corrected Data From Device", false),
               // The data set as the community's tools read it (NetCDF-CF).
               own("M_SaveNetCDF", "Save As NetCDF\u2026"),
               separator(),
               own("M_Exit", "Exit", "Ctrl+Q"),
           }},
          {"Options",
           {},
           {
               check_item("M_WaterCorrections", "Show Water Corrections", true),
               check_item("M_AutoTemp", "Automatically update temperature", false),
               check_item("M_Reconnect", "Reconnect automatically", true),
               // Checked while a file of ACDD attributes is in use.
               with_hint(check_item("M_NetcdfMetadata", "NetCDF Metadata\u2026", true),
                         "The title, summary, creators and position every NetCDF file gets"),
               // The meter's temperatures as extra columns of the files "Save
               // Raw Data From Device" writes; off, the files are as ever.
               check_item("M_MeterTemperatures", "Meter Temperatures in Saved Raw Data", true),
               // One of three, like a group of radio items: an underway
               // system's cruise-long file cut by the hour or the day.
               check_item("M_SplitNever", "Split continuous files: never", true),
               check_item("M_SplitHourly", "Split continuous files: hourly", true),
               check_item("M_SplitDaily", "Split continuous files: daily", true),
               check_item("M_Sealook", "Sealook Mode", false),
               bound_to("SetSchedule1", action_id::A_SetSchedule, {}, false),
           }},
          {"Graphs",
           {},
           {
               bound_to("M_Time", action_id::A_Time),
               bound_to("M_Depth", action_id::A_Depth),
               bound_to("PlotSpectra1", action_id::A_Spectra, "Plot Spectrum"),
               separator(),
               bound_to("M_Reference", action_id::A_ReferenceSpectra, "Plot Reference Spectra (flt only)", false),
               bound_to("M_STD", action_id::A_STD, {}, false),
               separator(),
               // Starts unchecked: time since the first record.
               check_item("M_ClockTime", "Clock Time on Time Axes", true),
           }},
          {"About",
           {},
           {
               own("AboutBrinmar1", "About Brinmar"),
               // What each scattering method assumes, for whoever is about to
               // choose one.
               own("M_ScatteringHelp", "Scattering corrections\u2026"),
           }},
      } {}

menu_item& menu_bar::item(const std::string& name) {
    // Reuses the const lookup; casting away const is sound because this overload is only reached
    // on a non-const menu_bar.
    return const_cast<menu_item&>(std::as_const(*this).item(name));
}

const menu_item& menu_bar::item(const std::string& name) const {
    for (const auto& m : menus_)
        for (const auto& i : m.items)
            if (!i.separator && i.name == name) return i;
    // Reached only for a name that no item has: a debug build stops here, and a release build
    // returns the first item of the first menu, M_OpenData.
    assert(!"no menu item of that name");
    return menus_.front().items.front();
}

std::string menu_bar::caption_of(const menu_item& item, const command_table& commands) {
    // M_Start shows its own "Start Acquisition"; M_LoadCTD has an empty caption and is bound, so
    // it shows "Load CTD Data". An unbound item returns its own caption even when that is empty.
    if (!item.caption.empty() || !item.bound) return item.caption;
    return commands[*item.bound].caption;
}

std::string menu_bar::shortcut_of(const menu_item& item, const command_table& commands) {
    // A bound item's own shortcut field is never read: M_Start shows F1 from A_Start.
    return item.bound ? commands[*item.bound].shortcut : item.shortcut;
}

bool menu_bar::enabled_of(const menu_item& item, const command_table& commands) {
    // Items have no enabled field of their own, so unbound items such as M_Exit are always
    // enabled.
    return item.bound ? commands[*item.bound].enabled : true;
}

}  // namespace brinmar
