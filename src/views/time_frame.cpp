#include "views/time_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "data/acquisition_start.h"
#include "data/data_set.h"
#include "views/axis_titles.h"
#include "views/value_range.h"

namespace brinmar {
namespace {

constexpr int absorption = 0;
constexpr int attenuation = 1;

// A cursor position as the whole milliseconds the record times are compared
// with: truncated toward zero, kept within a signed 32-bit number.
double cursor_ms(double x) {
    if (std::isnan(x)) return 0.0;
    const double lo = std::numeric_limits<std::int32_t>::min();
    const double hi = std::numeric_limits<std::int32_t>::max();
    return std::trunc(std::clamp(x, lo, hi));
}

}  // namespace

TFr_Time::TFr_Time(ui::plot& plot, record_selection& selection, std::string name)
    : wavelength_selector_frame(std::move(name), {}, {}),
      off_scale_(plot, off_scale_marks::values_on::y),
      plot_(plot),
      selection_(selection) {
    plot_.set_title(plot_title);
    plot_.remove_all_channels();
    plot_.add_channel("Absorption", ui::channel_style::markers);
    plot_.add_channel("Attenuation", ui::channel_style::markers);
    plot_.set_channel_colour(attenuation, ui::blue);
    plot_.set_toolbar_buttons(true, true);
    plot_.y_axis().set_title(axis_titles::coefficients);
    plot_.right_y_axis().set_title(axis_titles::residual_temperature);
    reset_axes();
    label_time_axis();
    plot_.on_point_clicked = [this](int channel, int point) { iXYPlot1ClickDataPoint(channel, point); };
    plot_.on_cursor_update = [this] { iXYPlot1BeforeDataCursorUpdate(); };
    B_Grab.Visible = plot_.cursor_mode();
}

TFr_Time::~TFr_Time() {
    plot_.on_point_clicked = nullptr;
    plot_.on_cursor_update = nullptr;
}

void TFr_Time::reset_axes() {
    ui::plot_axis& x = plot_.x_axis();
    x.set_min(0.0);
    x.set_span(initial_time_span_ms);
    x.set_tracking(ui::axis_tracking::smooth_scrolling);
    ui::plot_axis& y = plot_.y_axis();
    // Tracking would stretch the axis to a live 999; refresh fits it.
    y.set_tracking(ui::axis_tracking::held);
    y.set_min(0.0);
    y.set_span(initial_value_span);
    plot_.right_y_axis().set_tracking(ui::axis_tracking::min_max_scaling);
}

void TFr_Time::attach_data(HYP_Data* d) {
    data = d;
    drawn_.reset();
    plot_.clear_channel(absorption);
    plot_.clear_channel(attenuation);
    // Layers of the data set before belong to it alone.
    for (layer* l : {&flagged_, &residual_, &filtered_}) {
        l->picks.clear();
        if (l->channel) {
            plot_.clear_channel(*l->channel);
            plot_.set_channel_in_legend(*l->channel, false);
        }
    }
    off_scale_.clear();
    a_values_.clear();
    c_values_.clear();
    flags_.clear();
    plot_.set_title(plot_title);
    reset_axes();
    label_time_axis();
    if (data == nullptr || data->a_wl.empty()) return;
    fit_selector_ranges();
    select_first_channels();
    if (data->records.empty()) return;
    tick_came_ = false;
    refresh();
}

std::size_t TFr_Time::drawn_still_valid(const drawn_series& now, bool after_tick) const {
    // Only an acquisition tick appends to the records without changing
    // those held; other refreshes may follow a change of the per-line rows
    // (a CTD merge) that the settings do not show.
    if (!after_tick || !drawn_) return 0;
    const drawn_series& was = *drawn_;
    if (was.data != now.data || was.a_channel != now.a_channel || was.c_channel != now.c_channel ||
        !(was.settings == now.settings) || was.records > now.records)
        return 0;
    // Records released (a scheduled save) and new ones come since: not the
    // same records any more.
    if (!(now.first_ms == was.first_ms) || !(data->records[was.records - 1].time == was.last_ms)) return 0;
    return was.records;
}

void TFr_Time::refresh() {
    const bool after_tick = std::exchange(tick_came_, false);
    if (data == nullptr || data->records.empty()) return;
    int a_channel = 0;
    int c_channel = 0;
    if (!show_selected_channels(a_channel, c_channel)) return;
    const auto& records = data->records;
    const drawn_series now{data,          a_channel,           c_channel, records.size(), records.front().time,
                           records.back().time, data->series_inputs()};
    // The flags, the residual fit and the filtered periods are found over
    // every record, and a layer switched off must be emptied: drawn anew.
    const bool layered = data->do_flags || data->flags_exclude || (data->plot_residual && data->do_residual) ||
                         data->do_switching || !flagged_.picks.empty() || !residual_.picks.empty() ||
                         !filtered_.picks.empty() || !off_scale_.empty();
    const std::size_t from = layered ? 0 : drawn_still_valid(now, after_tick);
    drawn_.reset();

    const std::deque<double> a = data->corrected_series(a_channel, true, from);
    const std::deque<double> c = data->corrected_series(c_channel, false, from);
    if (from == 0) {
        a_values_.clear();
        c_values_.clear();
    }
    a_values_.insert(a_values_.end(), a.begin(), a.end());
    c_values_.insert(c_values_.end(), c.begin(), c.end());
    // A tick is fitted as a drawing anew is: a live outlier is marked
    // instead of stretching the axis the way tracking would.
    const std::optional<value_fit> fit = fit_values({&a_values_, &c_values_});
    if (from == 0 || (fit && fit->off_scale)) {
        std::vector<double> times;
        times.reserve(records.size());
        for (const record_view record : records) times.push_back(record.time);
        plot_.set_points(absorption, times, a_values_);
        plot_.set_points(attenuation, times, c_values_);
        draw_layers(times, fit);
    } else {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double time = records[from + i].time;
            plot_.add_point(absorption, time, a[i]);
            plot_.add_point(attenuation, time, c[i]);
        }
    }
    drawn_ = now;
    plot_.set_title(std::string(plot_title) + ": " + channels_title(a_channel, c_channel));
    // The first record, or a start time in a file name chosen meanwhile
    // (continuous saving), may have come since the last drawing.
    label_time_axis();
    if (after_tick) {
        // The time axis scrolls by its tracking, and a user looking back
        // at a stretch of the run keeps looking until Resume.
        if (fit) plot_.y_axis().follow_range(fit->lower(), fit->upper());
        return;
    }
    // Anything but a tick may have moved every value (a water blank shifts
    // the traces far out of the old range): the axes follow the drawing.
    fit_value_axis(plot_.y_axis(), fit);
    if (!residual_.picks.empty()) plot_.right_y_axis().zoom_to_fit();
    plot_.x_axis().zoom_to_fit();
}

void TFr_Time::draw_layer(layer& l, const char* title, ui::colour colour, const std::vector<double>& x,
                          const std::vector<double>& y, ui::value_axis axis) {
    if (!l.channel) {
        if (l.picks.empty()) return;  // never asked for: the plot stays as it was
        l.channel = plot_.add_channel(title, ui::channel_style::markers);
        plot_.set_channel_colour(*l.channel, colour);
        plot_.set_channel_value_axis(*l.channel, axis);
    }
    plot_.set_points(*l.channel, x, y);
    plot_.set_channel_in_legend(*l.channel, !l.picks.empty());
}

void TFr_Time::draw_layers(const std::vector<double>& times, const std::optional<value_fit>& fit) {
    const std::vector<double>& a = a_values_;
    const std::vector<double>& c = c_values_;
    std::vector<double> x, y;
    const auto add = [&x, &y, &times](layer& l, std::size_t record, double value, bool from_a) {
        if (!std::isfinite(value)) return;
        x.push_back(times[record]);
        y.push_back(value);
        l.picks.emplace_back(static_cast<int>(record), from_a);
    };
    const std::size_t count = times.size();

    flags_ = data->do_flags || data->flags_exclude ? data->record_flags() : std::vector<std::uint8_t>{};
    flagged_.picks.clear();
    if (data->do_flags) {
        for (std::size_t i = 0; i < count; ++i) {
            if (flags_[i] != flag_suspect && flags_[i] != flag_fail && flags_[i] != flag_missing) continue;
            add(flagged_, i, a[i], true);
            add(flagged_, i, c[i], false);
        }
    }
    draw_layer(flagged_, flagged_title, ui::black, x, y);

    x.clear();
    y.clear();
    residual_.picks.clear();
    if (data->plot_residual && data->do_residual) {
        const std::vector<double> delta_t = data->residual_temperatures();
        for (std::size_t i = 0; i < count && i < delta_t.size(); ++i) add(residual_, i, delta_t[i], true);
    }
    // Degrees, not 1/m: read against an axis of its own.
    draw_layer(residual_, residual_title, ui::green, x, y, ui::value_axis::right);

    x.clear();
    y.clear();
    filtered_.picks.clear();
    if (data->do_switching) {
        for (const filtered_period& p : data->switching_periods())
            for (std::size_t i = p.first; i <= p.last && i < count; ++i) add(filtered_, i, c[i], false);
    }
    draw_layer(filtered_, filtered_title, ui::grey, x, y);

    off_scale_.draw(fit, {{a, times}, {c, times}});
}

void TFr_Time::show_clock_time(bool on) {
    clock_time_ = on;
    label_time_axis();
}

void TFr_Time::label_time_axis() {
    ui::plot_axis& x = plot_.x_axis();
    const bool have_records = data != nullptr && !data->records.empty();
    const double first_ms = have_records ? data->records.front().time : 0.0;
    const auto start = clock_time_ && have_records ? acquisition_start_from_file_name(data->data_file) : std::nullopt;
    if (!start) {
        x.set_title(axis_titles::elapsed_time);
        x.set_clock_ticks(ui::clock_ticks{first_ms, false});
        return;
    }
    const double since_midnight_ms = ((start->tm_hour * 60.0 + start->tm_min) * 60.0 + start->tm_sec) * 1000.0;
    x.set_title(axis_titles::clock_time);
    x.set_clock_ticks(ui::clock_ticks{first_ms - since_midnight_ms, true});
}

void TFr_Time::set_live(bool live) {
    if (live) {
        plot_.set_cursor_mode(false);
        plot_.set_toolbar_buttons(false, false);
        B_Grab.Visible = false;
        plot_.resume();
    } else {
        plot_.set_toolbar_buttons(true, true);
    }
}

void TFr_Time::iXYPlot1ClickDataPoint(int channel, int point) {
    if (data == nullptr || point < 0) return;
    bool from_a = channel == absorption;
    for (const layer* l : {&flagged_, &residual_, &filtered_}) {
        if (!l->channel || *l->channel != channel) continue;
        if (static_cast<std::size_t>(point) >= l->picks.size()) return;
        std::tie(point, from_a) = l->picks[static_cast<std::size_t>(point)];
    }
    if (off_scale_.channel() == channel) {
        const auto mark = off_scale_.picked(channel, point);
        if (!mark) return;
        from_a = mark->trace == 0;
        point = static_cast<int>(mark->index);
    }
    if (static_cast<std::size_t>(point) >= data->records.size()) return;
    if (data->excluded_by_flags(flags_, static_cast<std::size_t>(point))) return;
    selection_.select_line(from_a, point);
}

int TFr_Time::nearest_record(double time_ms) const {
    int best = 0;
    double best_distance = std::abs(time_ms - data->records.front().time);
    for (std::size_t i = 1; i < data->records.size(); ++i) {
        const double distance = std::abs(time_ms - data->records[i].time);
        if (distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

void TFr_Time::B_GrabClick() {
    if (data == nullptr || data->records.empty()) return;
    const int first = nearest_record(cursor_ms(plot_.cursor_x(0)));
    const int last = nearest_record(cursor_ms(plot_.cursor_x(1)));
    selection_.select_range(true, std::min(first, last), std::max(first, last));
}

void TFr_Time::iXYPlot1BeforeDataCursorUpdate() { B_Grab.Visible = plot_.cursor_mode(); }

}  // namespace brinmar
