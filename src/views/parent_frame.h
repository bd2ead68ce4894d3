#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>
#include <string>
#include <utility>

namespace brinmar {

class HYP_Data;

// Base of every plot or data frame. The main window keeps every frame in one
// list and notifies it through the four operations below; each does nothing
// here, and a frame overrides those its view needs.
//
// Contract every frame accepts, in any order and any number of times:
//  - attach_data(data): remember `data` (non-owning, may be null), reset the
//    view to it and redraw. The data set remembered before may already be
//    deleted: a frame never touches it again.
//  - refresh(): redraw everything from the remembered data set; nothing while
//    none is attached or it holds no records (the built-in frames are
//    refreshed before any data set is attached).
//  - set_live(live): true while an acquisition runs.
//  - new_data(): an acquisition tick received bytes. Live redrawing comes
//    from the refresh that follows every such tick.
// Frames never correct, merge or parse the data set; they only read it.
class TFr_ParentFrame {
public:
    TFr_ParentFrame() = default;
    explicit TFr_ParentFrame(std::string name) : name_(std::move(name)) {}
    virtual ~TFr_ParentFrame() = default;
    TFr_ParentFrame(const TFr_ParentFrame&) = delete;
    TFr_ParentFrame& operator=(const TFr_ParentFrame&) = delete;

    virtual void attach_data(HYP_Data* /*data*/) {}
    virtual void refresh() {}
    virtual void set_live(bool /*live*/) {}
    virtual void new_data() {}
    // A setting of the program's: time axes read as clock time ("hh:mm:ss")
    // rather than the meter's milliseconds. Views without a time axis ignore it.
    virtual void show_clock_time(bool /*on*/) {}

    // The component name ("BuiltinGraph1", "TimeGraph0"): unique among
    // everything the main window owns, given by whoever creates the frame.
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // Index of the element of `list` nearest to `x`, the first of equally
    // near ones; used to keep wavelength selectors and cursors on a line.
    // `list` is never empty.
    static int nearest_index(double x, const std::deque<double>& list);

private:
    std::string name_;
};

}  // namespace brinmar
