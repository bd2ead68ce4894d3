#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <QLabel>

#include "instrument/acr_helper.h"
#include "qt/adapters/qt_text.h"
#include "ui/text_sink.h"

namespace brinmar::qt {

// A reader's status texts, each shown in its label of the acquisition tab;
// the progress goes through the sink the acquisition writes it with, so
// that a text of either replaces the other's whole, marks and all. The
// labels and the sink must outlive this.
class status_labels : public ACR_Helper {
public:
    status_labels(ui::text_sink& progress, QLabel& internal_temp, QLabel& external_temp, QLabel& serial,
                  QLabel& time_stamp)
        : progress_(progress),
          internal_temp_(internal_temp),
          external_temp_(external_temp),
          serial_(serial),
          time_stamp_(time_stamp) {}

    void show_progress(const std::string& text) override { progress_.set_text(text); }
    void show_internal_temp(const std::string& text) override { internal_temp_.setText(to_qstring(text)); }
    void show_external_temp(const std::string& text) override { external_temp_.setText(to_qstring(text)); }
    void show_serial(const std::string& text) override { serial_.setText(to_qstring(text)); }
    void show_time_stamp(const std::string& text) override { time_stamp_.setText(to_qstring(text)); }

private:
    ui::text_sink& progress_;
    QLabel& internal_temp_;
    QLabel& external_temp_;
    QLabel& serial_;
    QLabel& time_stamp_;
};

}  // namespace brinmar::qt
