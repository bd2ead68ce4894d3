#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brinmar {

// The main window's commands. Menu items and buttons bound to an action share
// its enabled state and run its handler; the toolkit builds its widgets from
// this table and the menu bar below and never decides an enabled state itself.
enum class action_id : std::size_t {
    A_Start,
    A_Stop,
    A_SaveBinary,
    A_SaveFromDevice,
    A_SaveWCorrections,
    A_LoadCTD,
    A_Time,
    A_Spectra,
    A_Depth,
    A_ReferenceSpectra,
    A_SetSchedule,
    A_STD,
    A_LoadBinary,
};
inline constexpr std::size_t action_count = static_cast<std::size_t>(action_id::A_LoadBinary) + 1;

struct action {
    action_id id;
    std::string name;      // "A_Start"
    std::string caption;   // "Start"
    std::string shortcut;  // "F1"; empty: none
    bool enabled = true;
    bool visible = true;
    // Filled by the main window; empty for the actions that do nothing
    // (A_STD, A_LoadBinary). Run it through TF_Main::run_command, which
    // reports failures.
    std::function<void()> handler;
};

// One action per action_id, in the order of action_id, with the captions,
// shortcuts and states the program starts with.
class command_table {
public:
    command_table();

    action& operator[](action_id id) { return actions_[static_cast<std::size_t>(id)]; }
    const action& operator[](action_id id) const { return actions_[static_cast<std::size_t>(id)]; }

    const std::array<action, action_count>& actions() const { return actions_; }

private:
    std::array<action, action_count> actions_;
};

// One entry of a menu: a separator, an item bound to an action, or an item
// with a handler of its own.
struct menu_item {
    std::string name;     // "M_OpenData"; empty for a separator
    std::string hint;     // "Open|Open a file": the status line shows the part after the bar
    bool separator = false;
    std::optional<action_id> bound;  // runs and takes its state from the action
    std::string caption;   // overrides the action's caption when not empty
    std::string shortcut;  // of an item without action ("Ctrl+O")
    bool visible = true;   // hidden items exist and work but are not shown
    bool checkable = false;
    bool checked = false;
    // The item's own command (items without action); filled by the main window.
    std::function<void()> handler;
};

struct menu {
    std::string caption;  // "&File"
    std::string hint;
    std::vector<menu_item> items;
};

// The menu bar, in order, with the texts and states the program starts with.
class menu_bar {
public:
    menu_bar();

    const std::vector<menu>& menus() const { return menus_; }

    // The item named `name`; asserts that it exists.
    menu_item& item(const std::string& name);
    const menu_item& item(const std::string& name) const;

    // What the item shows: its own caption, else its action's; the shortcut
    // is the action's for a bound item, else the item's own; a bound item is
    // enabled with its action.
    static std::string caption_of(const menu_item& item, const command_table& commands);
    static std::string shortcut_of(const menu_item& item, const command_table& commands);
    static bool enabled_of(const menu_item& item, const command_table& commands);

private:
    std::vector<menu> menus_;
};

}  // namespace brinmar
