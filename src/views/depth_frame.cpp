#include "views/depth_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "views/axis_titles.h"
#include "views/value_range.h"

namespace brinmar {
namespace {

constexpr int absorption = 0;
constexpr int attenuation = 1;

}  // namespace

TFr_Depth::TFr_Depth(ui::plot& plot, record_selection& selection, std::string name)
    : wavelength_selector_frame(std::move(name), "a wavelength", "c wavelength"),
      plot_(plot),
      selection_(selection),
      off_scale_(plot, off_scale_marks::values_on::x) {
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
    off_scale_.clear();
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
    // Fitted by the frame while zooming: the axis's own tracking would
    // stretch it to a 999.
    plot_.x_axis().set_tracking(CB_Zoom.Checked ? ui::axis_tracking::held : ui::axis_tracking::min_max_scaling);
    if (!data->ctd_merged) {
        off_scale_.clear();
        return;
    }

    const std::deque<double> a = data->corrected_series(a_channel, true);
    const std::deque<double> c = data->corrected_series(c_channel, false);
    const std::size_t count = std::min(data->records.size(), data->ctd_per_line.rows.size());
    std::vector<double> pressures;
    pressures.reserve(count);
    for (std::size_t i = 0; i < count; ++i) pressures.push_back(data->ctd_per_line.rows[i].pres);
    const auto end = static_cast<std::ptrdiff_t>(count);
    const std::vector<double> a_values(a.begin(), a.begin() + end);
    const std::vector<double> c_values(c.begin(), c.begin() + end);
    plot_.set_points(absorption, a_values, pressures);
    plot_.set_points(attenuation, c_values, pressures);
    drawn_records_ = count;
    plot_.set_title(std::string(plot_title) + ": " + channels_title(a_channel, c_channel));
    const auto fit = CB_Zoom.Checked ? fit_values({&a_values, &c_values}) : std::nullopt;
    off_scale_.draw(fit, {{a_values, pressures}, {c_values, pressures}});
    if (CB_Zoom.Checked) {
        plot_.y_axis().zoom_to_fit();
        fit_value_axis(plot_.x_axis(), fit);
    }
}

void TFr_Depth::iXYPlot1ClickDataPoint(int channel, int point) {
    if (off_scale_.channel() == channel) {
        const auto mark = off_scale_.picked(channel, point);
        if (!mark) return;
        channel = mark->trace == 0 ? absorption : attenuation;
        point = static_cast<int>(mark->index);
    }
    if (data == nullptr || point < 0 || static_cast<std::size_t>(point) >= drawn_records_) return;
    selection_.select_line(channel == absorption, point);
}

}  // namespace brinmar
