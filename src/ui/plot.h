#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/clock_ticks.h"

namespace brinmar::ui {

// A colour as the plot draws it.
struct colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(colour, colour) = default;
};

inline constexpr colour blue{0, 0, 255};
inline constexpr colour yellow{255, 255, 0};
inline constexpr colour black{0, 0, 0};
inline constexpr colour green{0, 160, 0};
inline constexpr colour grey{128, 128, 128};

// How an axis follows points added after it was set.
enum class axis_tracking {
    min_max_scaling,   // the range grows to include every point
    smooth_scrolling,  // the span is kept and the range scrolls to the newest point
    held,              // points never move the range: only the view does, through
                       // set_min, set_span, zoom_to_fit and follow_range
};

// The value axis a channel's y is read against.
enum class value_axis {
    left,   // y_axis(): every channel's at first
    right,  // right_y_axis(): a quantity of another unit beside the others
};

// How a channel's points are drawn.
enum class channel_style {
    markers,             // one marker per point, no line between them
    lines_with_markers,  // markers joined in the order the points were added
};

// One axis of a plot.
class plot_axis {
public:
    virtual ~plot_axis() = default;

    virtual void set_min(double min) = 0;
    virtual void set_span(double span) = 0;
    virtual void set_tracking(axis_tracking tracking) = 0;
    // The range becomes the smallest and largest coordinate of every point of
    // the channels drawn on this axis, widened by the axis's margin; with no
    // point at all the range is left as it is.
    virtual void zoom_to_fit() = 0;
    // The range the axis follows becomes min to max, as if tracking had
    // moved it there: shown at once, except while the user browses (zoomed,
    // panned or in cursor mode), whose view stays until resume shows it.
    virtual void follow_range(double min, double max) = 0;
    // Values grow downwards (a y axis) or to the left (an x axis).
    virtual void set_reversed(bool reversed) = 0;
    // The title written along the axis, with its unit ("Wavelength (nm)");
    // empty: none.
    virtual void set_title(const std::string& title) = 0;
    // Tick labels: plain numbers (nullopt, the default) or the values read
    // as milliseconds of a clock, ticks on whole seconds, minutes or hours.
    virtual void set_clock_ticks(const std::optional<clock_ticks>& ticks) = 0;
};

// A two-dimensional plot of numbered channels of (x, y) points, the one
// drawing surface every view uses. Channels are numbered from 0 in the order
// they were added. One x axis serves every channel; each channel's y is
// read against the left value axis or the right one.
//
// Events go to the two callbacks, which the view owning the plot sets.
class plot {
public:
    virtual ~plot() = default;

    virtual void set_title(const std::string& title) = 0;

    // Appends a channel (its index is the former channel_count()) with its
    // title, shown in the legend, in the colour the plot gives the next
    // channel unless a colour is set afterwards.
    virtual int add_channel(const std::string& title, channel_style style) = 0;
    virtual void remove_all_channels() = 0;
    virtual int channel_count() const = 0;

    virtual void clear_channel(int channel) = 0;
    virtual void add_point(int channel, double x, double y) = 0;
    // Replaces every point of `channel` (x and y of equal length); the same as
    // clear_channel and add_point for each pair, in one step.
    virtual void set_points(int channel, const std::vector<double>& x, const std::vector<double>& y) = 0;

    virtual void set_channel_title(int channel, const std::string& title) = 0;
    virtual void set_channel_in_legend(int channel, bool shown) = 0;
    virtual colour channel_colour(int channel) const = 0;
    virtual void set_channel_colour(int channel, colour c) = 0;

    // The channel's y is read against `axis` from now on. The right value
    // axis is drawn, with its title and ticks, only while a channel in the
    // legend uses it; each value axis fits and tracks only its own channels.
    virtual void set_channel_value_axis(int channel, value_axis axis) = 0;

    virtual plot_axis& x_axis() = 0;
    virtual plot_axis& y_axis() = 0;
    virtual plot_axis& right_y_axis() = 0;

    // The toolbar: which of its Select and Cursor buttons are offered, whether
    // cursor mode (two vertical data cursors the user drags) is on, and
    // resume (leave any zoom, pan or cursor mode and follow the data again).
    virtual void set_toolbar_buttons(bool select, bool cursor) = 0;
    virtual bool cursor_mode() const = 0;
    virtual void set_cursor_mode(bool on) = 0;
    virtual void resume() = 0;
    // The x position of data cursor 0 or 1.
    virtual double cursor_x(int cursor) const = 0;

    // The user clicked point `point` of channel `channel`.
    std::function<void(int channel, int point)> on_point_clicked;
    // The data cursors are about to be updated (cursor mode switched, a
    // cursor moved).
    std::function<void()> on_cursor_update;
};

}  // namespace brinmar::ui
