#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/plot.h"

namespace brinmar::fakes {

// An axis that keeps what it was told; zoom_to_fit takes the range of the
// points its plot holds on that axis (no margin).
class recording_axis : public ui::plot_axis {
public:
    // Which coordinates the axis measures: every point's x, or the y of the
    // channels read against the left or the right value axis.
    enum class role { x, left, right };
    struct range_source {
        virtual ~range_source() = default;
        // min and max of every point's coordinate on this axis; false when none
        virtual bool point_range(role which, double& lo, double& hi) const = 0;
    };

    recording_axis(const range_source& points, role which) : points_(points), role_(which) {}

    void set_min(double v) override { min = v; }
    void set_span(double v) override { span = v; }
    void set_tracking(ui::axis_tracking t) override { tracking = t; }
    void set_reversed(bool r) override { reversed = r; }
    void set_title(const std::string& t) override { title = t; }
    void set_clock_ticks(const std::optional<ui::clock_ticks>& t) override { clock = t; }
    // The view the user would see while browsing is not modelled: the range
    // followed is the range shown.
    void follow_range(double lo, double hi) override {
        ++follows;
        min = lo;
        span = hi - lo;
    }
    void zoom_to_fit() override {
        ++zooms;
        double lo = 0, hi = 0;
        if (!points_.point_range(role_, lo, hi)) return;
        min = lo;
        span = hi - lo;
    }

    double min = 0;
    double span = 0;
    ui::axis_tracking tracking = ui::axis_tracking::min_max_scaling;
    bool reversed = false;
    std::string title;
    std::optional<ui::clock_ticks> clock;
    int zooms = 0;    // how often zoom_to_fit was called
    int follows = 0;  // how often follow_range was called

private:
    const range_source& points_;
    role role_;
};

// A plot that records its channels and points, for views tested without a
// widget toolkit. The test fires the events through click() and
// update_cursors().
class recording_plot : public ui::plot, private recording_axis::range_source {
public:
    struct channel {
        std::string title;
        ui::channel_style style = ui::channel_style::markers;
        bool in_legend = true;
        ui::colour colour;
        std::vector<std::pair<double, double>> points;
        ui::value_axis axis = ui::value_axis::left;
    };

    // The colours the plot hands out to new channels, in turn.
    static constexpr ui::colour palette[] = {{255, 0, 0}, {0, 128, 0}, {128, 0, 128}, {0, 128, 128}};

    void set_title(const std::string& t) override { title = t; }

    int add_channel(const std::string& t, ui::channel_style style) override {
        channels.push_back({t, style, true, palette[channels.size() % std::size(palette)], {}, ui::value_axis::left});
        return static_cast<int>(channels.size()) - 1;
    }
    void remove_all_channels() override { channels.clear(); }
    int channel_count() const override { return static_cast<int>(channels.size()); }

    void clear_channel(int c) override { channels.at(c).points.clear(); }
    void add_point(int c, double x, double y) override { channels.at(c).points.emplace_back(x, y); }
    void set_points(int c, const std::vector<double>& x, const std::vector<double>& y) override {
        auto& points = channels.at(c).points;
        points.clear();
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) points.emplace_back(x[i], y[i]);
    }

    void set_channel_title(int c, const std::string& t) override { channels.at(c).title = t; }
    void set_channel_in_legend(int c, bool shown) override { channels.at(c).in_legend = shown; }
    ui::colour channel_colour(int c) const override { return channels.at(c).colour; }
    void set_channel_colour(int c, ui::colour col) override { channels.at(c).colour = col; }

    void set_channel_value_axis(int c, ui::value_axis axis) override { channels.at(c).axis = axis; }

    ui::plot_axis& x_axis() override { return x; }
    ui::plot_axis& y_axis() override { return y; }
    ui::plot_axis& right_y_axis() override { return right_y; }

    void set_toolbar_buttons(bool s, bool c) override {
        select_button = s;
        cursor_button = c;
    }
    bool cursor_mode() const override { return cursor_mode_on; }
    void set_cursor_mode(bool on) override { cursor_mode_on = on; }
    void resume() override {
        ++resumes;
        cursor_mode_on = false;
    }
    double cursor_x(int c) const override { return cursors[c]; }

    // What the user does.
    void click(int channel, int point) {
        if (on_point_clicked) on_point_clicked(channel, point);
    }
    void update_cursors() {
        if (on_cursor_update) on_cursor_update();
    }

    std::string title;
    std::vector<channel> channels;
    recording_axis x{*this, recording_axis::role::x};
    recording_axis y{*this, recording_axis::role::left};
    recording_axis right_y{*this, recording_axis::role::right};
    bool select_button = true;
    bool cursor_button = true;
    bool cursor_mode_on = false;
    int resumes = 0;
    double cursors[2] = {0, 0};

private:
    bool point_range(recording_axis::role which, double& lo, double& hi) const override {
        using role = recording_axis::role;
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (const auto& ch : channels) {
            if (which == role::left && ch.axis != ui::value_axis::left) continue;
            if (which == role::right && ch.axis != ui::value_axis::right) continue;
            for (const auto& [px, py] : ch.points) {
                const double v = which == role::x ? px : py;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        return lo <= hi;
    }
};

}  // namespace brinmar::fakes
