#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

// Where the time-series and depth views send the records the user picks: the
// main window, which shows the selected-data window and lists them there.
class record_selection {
public:
    virtual ~record_selection() = default;

    // One record, picked by clicking a point; from_a: on the absorption channel.
    virtual void select_line(bool from_a, int line) = 0;
    // Records first to last - 1, grabbed between the two data cursors.
    virtual void select_range(bool flag, int first, int last) = 0;
};

}  // namespace brinmar
