#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include "ui/plot.h"
#include "views/value_range.h"

namespace brinmar {

// The marks of the values a view's fitted value axis leaves out
// (value_fit, value_range.h): each such value drawn halfway into the margin
// at the edge it lies past, on a channel of the plot's own ("Off scale: 1
// value", magenta) whose marks pick the values they stand for. The channel
// is added the first time a value is off scale; without one it is emptied
// and left out of the legend. Every view with a fitted value axis marks
// through this, so the marks look and pick alike everywhere.
//
// `plot` must outlive the marks. The channel is the plot's next one when
// first needed: a view tells a click on it from a click on its own
// channels by channel().
class off_scale_marks {
public:
    static constexpr const char* title = "Off scale";
    static constexpr ui::colour colour{200, 0, 200};

    // Which axis of the plot the values are read on: y for a time series or
    // a spectrum, x for a profile against pressure.
    enum class values_on { y, x };

    // One trace: a value and, at the same index, where it lies along the
    // other axis (a time, a wavelength, a pressure). Indices beyond the
    // shorter of the two are not drawn.
    struct trace {
        const std::vector<double>& values;
        const std::vector<double>& positions;
    };
    // The value a mark stands for: its trace (in the order given to draw)
    // and its index there.
    struct pick {
        std::size_t trace = 0;
        std::size_t index = 0;
        friend bool operator==(const pick&, const pick&) = default;
    };

    off_scale_marks(ui::plot& plot, values_on axis);

    // Marks every value of `traces` beyond `fit`; none without a fit. The
    // channel's title counts the marks.
    void draw(const std::optional<value_fit>& fit, std::initializer_list<trace> traces);
    // No mark any more (another data set).
    void clear();

    bool empty() const { return picks_.empty(); }
    std::optional<int> channel() const { return channel_; }
    // What point `point` of `channel` stands for; nothing when the channel is
    // not the marks' or holds no such point.
    std::optional<pick> picked(int channel, int point) const;

private:
    ui::plot& plot_;
    values_on axis_;
    std::optional<int> channel_;
    std::vector<pick> picks_;
};

// Sets a value axis to `fit` the way a view fits it to what it drew: to the
// values with their margin when some are off scale, else to every point the
// plot holds on it (zoom_to_fit, the same range without a mark).
void fit_value_axis(ui::plot_axis& axis, const std::optional<value_fit>& fit);

}  // namespace brinmar
