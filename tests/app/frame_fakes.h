#pragma once

// A frame that writes each notification into a log shared by all frames of a
// test, so that the order across frames can be checked.

#include <string>
#include <vector>

#include "views/parent_frame.h"

namespace brinmar::fakes {

class recording_frame : public TFr_ParentFrame {
public:
    // `tag` identifies the frame in the log whatever name the window gives it.
    recording_frame(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}

    void attach_data(HYP_Data* data) override {
        attached = data;
        log_.push_back(tag_ + ":attach_data");
    }
    void refresh() override { log_.push_back(tag_ + ":refresh"); }
    void set_live(bool live) override { log_.push_back(tag_ + (live ? ":set_live(true)" : ":set_live(false)")); }
    void new_data() override { log_.push_back(tag_ + ":new_data"); }

    HYP_Data* attached = nullptr;

private:
    std::string tag_;
    std::vector<std::string>& log_;
};

}  // namespace brinmar::fakes
