// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "instrument/acr_helper.h"

namespace brinmar {

// Holds the reader's newest status texts until the window's tick shows them:
// the reader decodes on the data path's thread, where no label may be
// touched. Both sides use it under the data lock.
class status_relay : public ACR_Helper {
public:
    explicit status_relay(std::unique_ptr<ACR_Helper> labels) : labels_(std::move(labels)) {}

    void show_progress(const std::string& text) override { progress_ = text; }
    void show_internal_temp(const std::string& text) override { internal_temp_ = text; }
    void show_external_temp(const std::string& text) override { external_temp_ = text; }
    void show_serial(const std::string& text) override { serial_ = text; }
    void show_time_stamp(const std::string& text) override { time_stamp_ = text; }

    // Shows on the labels what arrived since the last call; each label once.
    void forward() {
        forward_one(progress_, &ACR_Helper::show_progress);
        forward_one(internal_temp_, &ACR_Helper::show_internal_temp);
        forward_one(external_temp_, &ACR_Helper::show_external_temp);
        forward_one(serial_, &ACR_Helper::show_serial);
        forward_one(time_stamp_, &ACR_Helper::show_time_stamp);
    }

private:
    void forward_one(std::optional<std::string>& text, void (ACR_Helper::*show)(const std::string&)) {
        if (!text) return;
        (labels_.get()->*show)(*text);
        text.reset();
    }

    std::unique_ptr<ACR_Helper> labels_;
    std::optional<std::string> progress_, internal_temp_, external_temp_, serial_, time_stamp_;
};

}  // namespace brinmar
