#include "views/off_scale_marks.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

namespace brinmar {

off_scale_marks::off_scale_marks(ui::plot& plot, values_on axis) : plot_(plot), axis_(axis) {}

void off_scale_marks::draw(const std::optional<value_fit>& fit, std::initializer_list<trace> traces) {
    std::vector<double> values, positions;
    picks_.clear();
    if (fit && fit->off_scale) {
        std::size_t t = 0;
        for (const trace& tr : traces) {
            const std::size_t count = std::min(tr.values.size(), tr.positions.size());
            for (std::size_t i = 0; i < count; ++i) {
                const std::optional<double> at = fit->mark(tr.values[i]);
                if (!at) continue;
                values.push_back(*at);
                positions.push_back(tr.positions[i]);
                picks_.push_back({t, i});
            }
            ++t;
        }
    }
    if (!channel_) {
        if (picks_.empty()) return;  // never needed: the plot stays as it was
        channel_ = plot_.add_channel(title, ui::channel_style::markers);
        plot_.set_channel_colour(*channel_, colour);
    }
    if (axis_ == values_on::y) {
        plot_.set_points(*channel_, positions, values);
    } else {
        plot_.set_points(*channel_, values, positions);
    }
    const std::size_t n = picks_.size();
    plot_.set_channel_title(*channel_, std::string(title) + ": " + std::to_string(n) + (n == 1 ? " value" : " values"));
    plot_.set_channel_in_legend(*channel_, n > 0);
}

void off_scale_marks::clear() {
    picks_.clear();
    if (!channel_) return;
    plot_.clear_channel(*channel_);
    plot_.set_channel_in_legend(*channel_, false);
}

std::optional<off_scale_marks::pick> off_scale_marks::picked(int channel, int point) const {
    if (!channel_ || channel != *channel_ || point < 0 || static_cast<std::size_t>(point) >= picks_.size())
        return std::nullopt;
    return picks_[static_cast<std::size_t>(point)];
}

void fit_value_axis(ui::plot_axis& axis, const std::optional<value_fit>& fit) {
    if (fit && fit->off_scale) {
        axis.set_min(fit->lower());
        axis.set_span(fit->upper() - fit->lower());
    } else {
        axis.zoom_to_fit();
    }
}

}  // namespace brinmar
