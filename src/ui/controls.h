#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

namespace brinmar {

// Controls as plain state: a model keeps these values, the toolkit shows them
// and writes what the user changes back before it calls the matching handler.
// The names of the members follow the controls they stand for.

struct edit_box {
    std::string Text;
    bool Visible = true;
    // Why the text cannot be used, shown at the box; empty while it can.
    std::string Error{};
};

struct check_box {
    bool Checked = false;
    bool Visible = true;
};

// A drop-down list. ItemIndex -1: nothing selected (also after text was typed
// into a list whose text can be edited).
struct list_box {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};

// A text shown beside a control; the model replaces it as a whole.
struct label {
    std::string Caption;
    bool Visible = true;
};

struct push_button {
    bool Enabled = true;
    bool Visible = true;
};

// A scroll bar choosing a whole number from Min to Max.
struct scroll_bar {
    int Min = 0;
    int Max = 100;
    int Position = 0;
    bool Visible = true;
};

}  // namespace brinmar
