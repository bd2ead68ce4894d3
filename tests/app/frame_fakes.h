#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A frame that writes each notification into a log shared by all frames of a
// test, so that the order across frames can be checked.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/plot_window.h"
#include "views/parent_frame.h"

namespace brinmar::fakes {

class recording_frame : public TFr_ParentFrame {
public:
    // `tag` identifies the frame in the log whatever name the window gives it.
    recording_frame(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}

    void attach_data(HYP_Data* data) override {
        attached = data;
        name_at_attach = name();
        log_.push_back(tag_ + ":attach_data");
    }
    void refresh() override { log_.push_back(tag_ + ":refresh"); }
    void set_live(bool live) override { log_.push_back(tag_ + (live ? ":set_live(true)" : ":set_live(false)")); }
    void new_data() override { log_.push_back(tag_ + ":new_data"); }

    HYP_Data* attached = nullptr;
    std::string name_at_attach;

private:
    std::string tag_;
    std::vector<std::string>& log_;
};

// Makes recording frames tagged "time0", "spectrum0", "time1"... (the kind
// and how many of that kind it made before), logging into the same list.
class recording_frame_factory : public plot_frame_factory {
public:
    explicit recording_frame_factory(std::vector<std::string>& log) : log_(log) {}

    std::unique_ptr<TFr_ParentFrame> make_frame(plot_kind kind) override {
        static constexpr const char* kinds[] = {"time", "spectrum", "depth", "reference"};
        const auto index = static_cast<std::size_t>(kind);
        const std::string tag = kinds[index] + std::to_string(made_[index]++);
        log_.push_back("factory:make(" + tag + ")");
        auto frame = std::make_unique<recording_frame>(tag, log_);
        made.push_back(frame.get());
        return frame;
    }

    void set_reader(TFr_ParentFrame& frame, flt_reader* reader) override {
        log_.push_back(std::string("set_reader(") + (reader ? "flt" : "none") + ") named '" + frame.name() + "'");
        readers.push_back(reader);
    }

    std::vector<recording_frame*> made;  // owned by the main window
    std::vector<flt_reader*> readers;    // as given to set_reader

private:
    std::vector<std::string>& log_;
    std::size_t made_[4] = {};
};

}  // namespace brinmar::fakes
