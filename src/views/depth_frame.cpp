#include "views/depth_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "views/axis_titles.h"

namespace brinmar {
namespace {

constexpr int absorption = 0;
constexpr int attenuation = 1;

}  // namespace

TFr_Depth::TFr_Depth(ui::plot& plot, record_selection& selection, std::string name)
    : wavelength_selector_frame(std::move(name), "a wavelength", "c wavelength"), plot_(plot), selection_(selection) {
    plot_.set_title(plot_title);
    plot_.remove_all_channels();
    plot_.add_channel("Absorption", ui::channel_style::markers);
    plot_.add_channel("Attenuation", ui::channel_style::markers);
    plot_.set_channel_colour(attenuation, ui::blue);
    plot_.set_toolbar_buttons(true, false);
    plot_.x_axis().set_tracking(ui::axis_tracking::min_max_scaling);
    plot_.y_axis().set_tracking(ui::axis_tracking::min_max_scaling);
    plot_.y_axis().set_reversed(true);
    plot_.x_axis().set_title(axis_titles::coefficients);
    plot_.y_axis().set_title(axis_titles::pressure);
    plot_.on_point_clicked = [this](int channel, int point) { iXYPlot1ClickDataPoint(channel, point); };
}

TFr_Depth::~TFr_Depth() { plot_.on_point_clicked = nullptr; }

void TFr_Depth::attach_data(HYP_Data* d) {
    data = d;
    // A data set without drawable records shows nothing, not the profile of
    // the one attached before (acquisition attaches a new, empty one).
    plot_.clear_channel(absorption);
    plot_.clear_channel(attenuation);
    plot_.set_title(plot_title);
    drawn_records_ = 0;
    if (data != nullptr && !data->a_wl.empty()) fit_selector_ranges();
    refresh();
    plot_.y_axis().zoom_to_fit();
}

void TFr_Depth::refresh() {
    if (data == nullptr || data->records.empty()) return;
    int a_channel = 0;
    int c_channel = 0;
    if (!show_selected_channels(a_channel, c_channel)) return;
    plot_.clear_channel(absorption);
    plot_.clear_channel(attenuation);
    drawn_records_ = 0;
    if (!data->ctd_merged) return;

    const std::deque<double> a = data->corrected_series(a_channel, true);
    const std::deque<double> c = data->corrected_series(c_channel, false);
    const std::size_t count = std::min(data->records.size(), data->ctd_per_line.rows.size());
    std::vector<double> pressures;
    pressures.reserve(count);
    for (std::size_t i = 0; i < count; ++i) pressures.push_back(data->ctd_per_line.rows[i].pres);
    const auto end = static_cast<std::ptrdiff_t>(count);
    plot_.set_points(absorption, std::vector<double>(a.begin(), a.begin() + end), pressures);
    plot_.set_points(attenuation, std::vector<double>(c.begin(), c.begin() + end), pressures);
    drawn_records_ = count;
    plot_.set_title(std::string(plot_title) + ": " + channels_title(a_channel, c_channel));
    if (CB_Zoom.Checked) {
        plot_.y_axis().zoom_to_fit();
        plot_.x_axis().zoom_to_fit();
    }
}

void TFr_Depth::iXYPlot1ClickDataPoint(int channel, int point) {
    if (data == nullptr || point < 0 || static_cast<std::size_t>(point) >= drawn_records_) return;
    selection_.select_line(channel == absorption, point);
}

}  // namespace brinmar
