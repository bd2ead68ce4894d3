/*
 * qt_plot draws channels on a QCustomPlot under a small toolbar, with a title row, a legend column
 * and two dashed cursor lines. Each channel owns a QCPGraph and a QCPCurve; only one holds its
 * points, the graph while x keeps rising and the curve afterwards. Adding points only marks
 * tracking as pending and queues a replot. Before that replot, apply_tracking lets each
 * qt_plot_axis move its followed range from the channels' bounds, and shows that range unless
 * browsing() is true. Ranges the code sets go through show_range, so that a rangeChanged the user
 * caused can be told apart.
 */
#include "qt/adapters/qt_plot.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

constexpr double marker_size = 5;

QColor to_qcolor(ui::colour c) { return QColor(c.red, c.green, c.blue); }

// The caption is also the object name, so each button can be found by its caption.
QToolButton* toolbar_button(QWidget* parent, const char* caption, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(caption));
    button->setText(QString::fromLatin1(caption));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// NaN and infinite values are skipped, so such a point never widens a channel's or an axis's
// bounds.
void coordinate_bounds::include(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

void coordinate_bounds::include(const coordinate_bounds& other) {
    if (other.empty()) return;
    lo = std::min(lo, other.lo);
    hi = std::max(hi, other.hi);
}

// ---------------------------------------------------------------------------
// Axis

qt_plot_axis::qt_plot_axis(qt_plot& plot, QCPAxis& axis, role which)
    : plot_(plot), axis_(axis), role_(which), lower_(axis.range().lower), upper_(axis.range().upper) {}

// Stores the range without showing it. The swap keeps lower at or below upper: follow(5, 2) stores
// 2..5, and a negative set_span(-3) from lower 10 stores 7..10.
void qt_plot_axis::follow(double lower, double upper) {
    if (lower > upper) std::swap(lower, upper);
    lower_ = lower;
    upper_ = upper;
}

// Goes through show_range so that the resulting rangeChanged is not taken for a user's pan or
// zoom.
void qt_plot_axis::show_followed() { plot_.show_range(axis_, lower_, upper_); }

// Pending points are tracked first so that the span is taken from the current followed range:
// 0..10 with set_min(4) becomes 4..14. The new range is shown even while browsing.
void qt_plot_axis::set_min(double min) {
    plot_.apply_tracking();
    follow(min, min + (upper_ - lower_));
    show_followed();
    plot_.changed();
}

void qt_plot_axis::set_span(double span) {
    plot_.apply_tracking();
    follow(lower_, lower_ + span);
    show_followed();
    plot_.changed();
}

void qt_plot_axis::set_tracking(ui::axis_tracking tracking) {
    // Points added before the change were tracked the old way.
    plot_.apply_tracking();
    tracking_ = tracking;
}

// fit_margin is a fraction of the points' extent added on both sides. When all points share one
// value the extent is zero, so the margin is that fraction of the value's magnitude instead;
// points all at 0 give -1..1.
void qt_plot_axis::zoom_to_fit() {
    plot_.apply_tracking();
    const coordinate_bounds points = plot_.bounds(role_);
    if (points.empty()) return;
    double margin = (points.hi - points.lo) * fit_margin;
    if (margin == 0) margin = points.lo == 0 ? 1 : std::abs(points.lo) * fit_margin;
    follow(points.lo - margin, points.hi + margin);
    show_followed();
    plot_.changed();
}

// While browsing, only the followed range changes, so the user's view stays put until the followed
// range is shown again.
void qt_plot_axis::follow_range(double min, double max) {
    plot_.apply_tracking();
    follow(min, max);
    if (!plot_.browsing()) show_followed();
    plot_.changed();
}

// Acts on the QCP axis itself; the followed range is unchanged.
void qt_plot_axis::set_reversed(bool reversed) {
    axis_.setRangeReversed(reversed);
    plot_.changed();
}

void qt_plot_axis::track(const coordinate_bounds& points) {
    if (points.empty()) return;
    switch (tracking_) {
        // The margin is added only on a side that grew. For example, with a range of 0..10 and
        // points at 0..12, lo stays 0 and hi becomes 12 plus 12 times fit_margin.
        case ui::axis_tracking::min_max_scaling: {
            double lo = std::min(lower_, points.lo);
            double hi = std::max(upper_, points.hi);
            // A range grown to take a point keeps it off the border, where
            // half its marker would be cut away.
            const double margin = (hi - lo) * fit_margin;
            if (points.lo < lower_) lo -= margin;
            if (points.hi > upper_) hi += margin;
            follow(lo, hi);
            break;
        }
        case ui::axis_tracking::smooth_scrolling: {
            // The newest point is the one furthest along the axis; the range
            // moves only when it has left the range.
            const double span = upper_ - lower_;
            // Keeps the span and puts the newest point at the upper end: with 0..10 and points.hi
            // 15, the range becomes 5..15. A newest point below the range, as after a clear, moves
            // it back the same way.
            if (points.hi > upper_ || points.hi < lower_) follow(points.hi - span, points.hi);
            break;
        }
        // A held axis moves only through the setters, zoom_to_fit and follow_range.
        case ui::axis_tracking::held:
            break;
    }
}

// ---------------------------------------------------------------------------
// Plot

qt_plot::qt_plot(QWidget* parent) : QWidget(parent) {
    toolbar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    select_button_ = toolbar_button(toolbar_, "Select", true);
    cursor_button_ = toolbar_button(toolbar_, "Cursor", true);
    resume_button_ = toolbar_button(toolbar_, "Resume", false);
    select_button_->setToolTip(QStringLiteral("Click points; drag to pan, wheel to zoom"));
    cursor_button_->setToolTip(QStringLiteral("Two data cursors to drag"));
    resume_button_->setToolTip(QStringLiteral("Leave zoom, pan and cursors and follow the data"));
    bar->addWidget(select_button_);
    bar->addWidget(cursor_button_);
    bar->addWidget(resume_button_);
    bar->addStretch(1);

    custom_ = new QCustomPlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    // The stretch factor gives all spare height to the plot, so the toolbar keeps its natural
    // height.
    layout->addWidget(custom_, 1);

    custom_->setAutoAddPlottableToLegend(false);
    // pick_distance, in pixels, also serves as the reach for picking points and grabbing cursors
    // below.
    custom_->setSelectionTolerance(pick_distance);
    // iRangeDrag is turned off again while in cursor mode.
    custom_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    custom_->setNoAntialiasingOnDrag(true);

    QFont title_font = font();
    title_font.setPointSizeF(title_font.pointSizeF() * 1.2);
    title_font.setBold(true);
    // The new row 0 holds the title and pushes the axis rect down to row 1.
    custom_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(custom_, QString(), title_font);
    custom_->plotLayout()->addElement(0, 0, title_);

    QFont legend_font = font();
    legend_font.setPointSizeF(legend_font.pointSizeF() * 0.9);
    custom_->legend->setFont(legend_font);
    custom_->legend->setBrush(QColor(255, 255, 255, 210));
    custom_->legend->setVisible(false);
    // Beside the axes rather than over them: spectra rise or fall towards
    // either corner, and a legend inside would hide some of their points.
    auto* legend_cell = new QCPLayoutGrid;
    // The legend is taken out of the axis rect's inset layout and placed in its own grid in column
    // 1 of row 1, right of the axis rect.
    custom_->plotLayout()->addElement(1, 1, legend_cell);
    custom_->axisRect()->insetLayout()->take(custom_->legend);
    legend_cell->addElement(0, 0, custom_->legend);
    legend_cell->insertRow(1);  // takes the height left below the legend
    // The tiny stretch factors keep the legend row at its minimum height and the legend column
    // narrow, so the empty row and the axis rect take the rest.
    legend_cell->setRowStretchFactor(0, 0.001);
    legend_cell->setMargins(QMargins(0, 0, 5, 0));
    custom_->plotLayout()->setColumnStretchFactor(1, 0.001);

    // Each cursor is a vertical dashed line plus a label. Both stay hidden until cursor mode. A
    // label's x is in plot coordinates and its y is a ratio of the axis rect, where 0 is the top
    // edge.
    for (int i = 0; i < 2; ++i) {
        auto* line = new QCPItemStraightLine(custom_);
        line->setPen(QPen(Qt::black, 1, Qt::DashLine));
        line->setSelectable(false);
        line->setVisible(false);
        cursor_lines_[i] = line;

        auto* label = new QCPItemText(custom_);
        label->setText(QStringLiteral("Cursor %1").arg(i + 1));
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPadding(QMargins(3, 2, 3, 2));
        label->setSelectable(false);
        label->setVisible(false);
        cursor_labels_[i] = label;
    }

    x_axis_ = std::make_unique<qt_plot_axis>(*this, *custom_->xAxis, qt_plot_axis::role::x);
    y_axis_ = std::make_unique<qt_plot_axis>(*this, *custom_->yAxis, qt_plot_axis::role::left);
    right_y_axis_ = std::make_unique<qt_plot_axis>(*this, *custom_->yAxis2, qt_plot_axis::role::right);
    // The right axis stays hidden until show_right_axis_when_used finds a legend-shown channel on
    // it.
    custom_->yAxis2->setVisible(false);
    custom_->yAxis2->setTickLabels(true);
    // A drag or the wheel moves both value axes, so that the channels on
    // either stay where they were against each other.
    custom_->axisRect()->setRangeDragAxes({custom_->xAxis}, {custom_->yAxis, custom_->yAxis2});
    custom_->axisRect()->setRangeZoomAxes({custom_->xAxis}, {custom_->yAxis, custom_->yAxis2});

    // Every range change of the three axes reaches range_changed_by_user, which ignores those made
    // inside show_range.
    const auto by_user = [this] { range_changed_by_user(); };
    for (QCPAxis* axis : {custom_->xAxis, custom_->yAxis, custom_->yAxis2})
        connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, by_user);
    connect(custom_, &QCustomPlot::beforeReplot, this, [this] { apply_tracking(); });
    connect(custom_, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable* plottable, int index, QMouseEvent* event) {
                on_plottable_click(plottable, index, event);
            });
    connect(custom_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) { on_mouse_press(event); });
    connect(custom_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) { on_mouse_move(event); });
    connect(custom_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* event) { on_mouse_release(event); });

    // sync_toolbar runs even when the call throws, so the check marks, which a click toggles by
    // itself, again match cursor_mode_.
    connect(select_button_, &QToolButton::clicked, this, [this] {
        guarded([this] { set_cursor_mode(false); });
        sync_toolbar();
    });
    connect(cursor_button_, &QToolButton::clicked, this, [this] {
        guarded([this] { set_cursor_mode(!cursor_mode_); });
        sync_toolbar();
    });
    connect(resume_button_, &QToolButton::clicked, this, [this] { guarded([this] { resume(); }); });

    sync_toolbar();
    build_context_menu();
}

qt_plot::~qt_plot() {
    // The plot's children go after this object's members; none of their
    // signals may reach it meanwhile.
    QObject::disconnect(custom_->xAxis, nullptr, this, nullptr);
    QObject::disconnect(custom_->yAxis, nullptr, this, nullptr);
    QObject::disconnect(custom_->yAxis2, nullptr, this, nullptr);
    QObject::disconnect(custom_, nullptr, this, nullptr);
}

// Failures of handlers and callbacks are reported here instead of passing through Qt's event loop.
template <typename Call>
void qt_plot::guarded(Call&& call) {
    try {
        call();
    } catch (const std::exception& failure) {
        if (report_ != nullptr) {
            report_->report(failure.what());
        } else {
            qWarning("%s", failure.what());
        }
    }
}

// A hidden plot only notes that it needs a replot. A queued replot lets many changes in one
// handler share a single redraw.
void qt_plot::changed() {
    if (!custom_->isVisible()) {
        replot_when_shown_ = true;
        return;
    }
    custom_->replot(QCustomPlot::rpQueuedReplot);
}

void qt_plot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!replot_when_shown_) return;
    replot_when_shown_ = false;
    custom_->replot(QCustomPlot::rpQueuedReplot);
}

void qt_plot::set_title(const std::string& title) {
    title_->setText(to_qstring(title));
    changed();
}

// --- channels --------------------------------------------------------------

qt_plot::channel& qt_plot::at(int channel) { return channels_.at(static_cast<std::size_t>(channel)); }

// The plottable that currently holds the channel's points; the other one is empty and hidden.
QCPAbstractPlottable* qt_plot::active(const channel& ch) const {
    return ch.on_curve ? static_cast<QCPAbstractPlottable*>(ch.curve) : ch.graph;
}

QCPAbstractPlottable& qt_plot::channel_plottable(int channel) { return *active(at(channel)); }

// Colours cycle through the palette by channel index, so with n colours the nth channel reuses the
// first colour. Both plottables start on the left value axis, and the curve starts hidden. The
// returned index is the channel's position in channels_.
int qt_plot::add_channel(const std::string& title, ui::channel_style style) {
    channel ch;
    ch.title = title;
    ch.style = style;
    ch.colour = palette[channels_.size() % std::size(palette)];
    ch.graph = custom_->addGraph(custom_->xAxis, custom_->yAxis);
    ch.curve = new QCPCurve(custom_->xAxis, custom_->yAxis);
    ch.curve->setVisible(false);
    for (QCPAbstractPlottable* p : {static_cast<QCPAbstractPlottable*>(ch.graph), static_cast<QCPAbstractPlottable*>(ch.curve)}) {
        p->setSelectable(QCP::stNone);
        p->setName(to_qstring(title));
    }
    this->style(ch);
    channels_.push_back(ch);
    rebuild_legend();
    changed();
    return static_cast<int>(channels_.size()) - 1;
}

// Emptying channels_ also restarts the palette cycle for the next add_channel.
void qt_plot::remove_all_channels() {
    for (auto& ch : channels_) {
        custom_->removePlottable(ch.graph);
        custom_->removePlottable(ch.curve);
    }
    channels_.clear();
    rebuild_legend();
    show_right_axis_when_used();
    changed();
}

int qt_plot::channel_count() const { return static_cast<int>(channels_.size()); }

// Both plottables get the same look, so a switch from graph to curve changes nothing the user can
// see.
void qt_plot::style(channel& ch) {
    const QColor colour = to_qcolor(ch.colour);
    const QPen pen(colour, 1);
    const QCPScatterStyle marker(QCPScatterStyle::ssDisc, colour, colour, marker_size);
    const bool lines = ch.style == ui::channel_style::lines_with_markers;
    ch.graph->setPen(pen);
    ch.graph->setScatterStyle(marker);
    ch.graph->setLineStyle(lines ? QCPGraph::lsLine : QCPGraph::lsNone);
    ch.curve->setPen(pen);
    ch.curve->setScatterStyle(marker);
    ch.curve->setLineStyle(lines ? QCPCurve::lsLine : QCPCurve::lsNone);
}

// Does nothing when the channel already uses the requested plottable. The legend is rebuilt
// because its entry belongs to the active plottable.
void qt_plot::use_graph(channel& ch, bool graph) {
    if (ch.on_curve != graph) return;
    ch.on_curve = !graph;
    ch.graph->setVisible(graph);
    ch.curve->setVisible(!graph);
    rebuild_legend();
}

// The graph's points, already in x order, get curve parameters 0, 1, 2…, so with 3 points the next
// add_point gets parameter ch.count = 3. The move is one way; only clear_channel or a sorted
// set_points returns the channel to the graph.
void qt_plot::move_to_curve(channel& ch) {
    QVector<QCPCurveData> points;
    points.reserve(ch.count);
    double t = 0;
    for (auto it = ch.graph->data()->constBegin(); it != ch.graph->data()->constEnd(); ++it)
        points.append(QCPCurveData(t++, it->key, it->value));
    ch.curve->data()->set(points, true);
    ch.graph->data()->clear();
    use_graph(ch, false);
}

void qt_plot::rebuild_legend() {
    custom_->legend->clearItems();
    for (const auto& ch : channels_)
        if (ch.in_legend) active(ch)->addToLegend();
    custom_->legend->setVisible(custom_->legend->itemCount() > 0);
}

// last_x goes back to minus infinity so that any next point starts on the graph again, and the
// bounds become empty.
void qt_plot::clear_channel(int channel) {
    auto& ch = at(channel);
    ch.graph->data()->clear();
    ch.curve->data()->clear();
    ch.count = 0;
    ch.last_x = -std::numeric_limits<double>::infinity();
    ch.x = {};
    ch.y = {};
    use_graph(ch, true);
    points_changed();
}

void qt_plot::add_point(int channel, double x, double y) {
    auto& ch = at(channel);
    // The graph keeps its points sorted by x, so a point going back in x (or
    // a NaN, which has no place in that order) moves the channel to a curve.
    if (!ch.on_curve && !(x >= ch.last_x)) move_to_curve(ch);
    // The curve's parameter is the point's arrival count, so the curve joins the points in the
    // order they came. On a graph, an x equal to last_x stays on the graph.
    if (ch.on_curve) {
        ch.curve->addData(ch.count, x, y);
    } else {
        ch.graph->addData(x, y);
        ch.last_x = x;
    }
    ++ch.count;
    // Bounds only grow here; clear_channel and set_points are the only places they are reset.
    ch.x.include(x);
    ch.y.include(y);
    points_changed();
}

// Only the first min(x.size(), y.size()) pairs are used. The sort check stops at the first x that
// falls, and a NaN fails the comparison too: x {1, 3, 2} goes to a curve with parameters 0, 1, 2.
void qt_plot::set_points(int channel, const std::vector<double>& x, const std::vector<double>& y) {
    auto& ch = at(channel);
    const std::size_t n = std::min(x.size(), y.size());
    double last_x = -std::numeric_limits<double>::infinity();
    bool sorted = true;
    for (std::size_t i = 0; i < n && sorted; ++i) {
        sorted = x[i] >= last_x;
        last_x = x[i];
    }

    ch.x = {};
    ch.y = {};
    for (std::size_t i = 0; i < n; ++i) {
        ch.x.include(x[i]);
        ch.y.include(y[i]);
    }
    if (sorted) {
        QVector<QCPGraphData> points(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i) points[static_cast<qsizetype>(i)] = QCPGraphData(x[i], y[i]);
        // The true flag tells QCustomPlot the data is already sorted, which the check above
        // guarantees.
        ch.graph->data()->set(points, true);
        ch.curve->data()->clear();
        ch.last_x = n == 0 ? -std::numeric_limits<double>::infinity() : x[n - 1];
    } else {
        QVector<QCPCurveData> points(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i)
            points[static_cast<qsizetype>(i)] = QCPCurveData(static_cast<double>(i), x[i], y[i]);
        ch.curve->data()->set(points, true);
        ch.graph->data()->clear();
    }
    ch.count = static_cast<int>(n);
    use_graph(ch, sorted);
    points_changed();
}

// The legend shows the plottable's name, so both are renamed to survive a graph/curve switch.
void qt_plot::set_channel_title(int channel, const std::string& title) {
    auto& ch = at(channel);
    ch.title = title;
    ch.graph->setName(to_qstring(title));
    ch.curve->setName(to_qstring(title));
    changed();
}

void qt_plot::set_channel_in_legend(int channel, bool shown) {
    at(channel).in_legend = shown;
    rebuild_legend();
    show_right_axis_when_used();
    changed();
}

// points_changed lets both value axes track again, now that the channel's bounds count for the
// other axis.
void qt_plot::set_channel_value_axis(int channel, ui::value_axis axis) {
    auto& ch = at(channel);
    ch.axis = axis;
    ch.graph->setValueAxis(&value_axis_of(ch));
    ch.curve->setValueAxis(&value_axis_of(ch));
    show_right_axis_when_used();
    points_changed();
}

QCPAxis& qt_plot::value_axis_of(const channel& ch) const {
    return ch.axis == ui::value_axis::right ? *custom_->yAxis2 : *custom_->yAxis;
}

// A channel on the right axis that is left out of the legend does not make the right axis visible.
void qt_plot::show_right_axis_when_used() {
    const bool used = std::any_of(channels_.begin(), channels_.end(), [](const channel& ch) {
        return ch.in_legend && ch.axis == ui::value_axis::right;
    });
    custom_->yAxis2->setVisible(used);
}

// Like at(), an index out of range throws std::out_of_range.
ui::colour qt_plot::channel_colour(int channel) const { return channels_.at(static_cast<std::size_t>(channel)).colour; }

void qt_plot::set_channel_colour(int channel, ui::colour c) {
    auto& ch = at(channel);
    ch.colour = c;
    style(ch);
    changed();
}

// --- axes and tracking -----------------------------------------------------

coordinate_bounds qt_plot::bounds(qt_plot_axis::role which) const {
    using role = qt_plot_axis::role;
    // Channels left out of the legend still count. The x role gathers every channel. For the left
    // role, (false == false) picks the channels not on the right axis.
    coordinate_bounds all;
    for (const auto& ch : channels_) {
        if (which == role::x) {
            all.include(ch.x);
        } else if ((which == role::right) == (ch.axis == ui::value_axis::right)) {
            all.include(ch.y);
        }
    }
    return all;
}

void qt_plot::points_changed() {
    tracking_pending_ = true;
    changed();
}

// Tracking waits for the replot, so that a handler that clears a channel and
// adds its points again moves the axes once, from the final points.
void qt_plot::apply_tracking() {
    // The flag makes a batch of points move the axes once. Each axis setter calls this first, so
    // its change starts from the range tracked so far.
    if (!tracking_pending_) return;
    tracking_pending_ = false;
    for (qt_plot_axis* axis : {x_axis_.get(), y_axis_.get(), right_y_axis_.get()}) axis->track(bounds(axis->role_));
    if (!browsing())
        for (qt_plot_axis* axis : {x_axis_.get(), y_axis_.get(), right_y_axis_.get()}) axis->show_followed();
}

void qt_plot::show_range(QCPAxis& axis, double lower, double upper) {
    setting_range_ = true;
    axis.setRange(lower, upper);
    setting_range_ = false;
}

// user_moved_view_ is cleared only by resume.
void qt_plot::range_changed_by_user() {
    if (!setting_range_) user_moved_view_ = true;
}

// --- toolbar and cursors ---------------------------------------------------

void qt_plot::set_toolbar_buttons(bool select, bool cursor) {
    select_button_->setVisible(select);
    cursor_button_->setVisible(cursor);
}

void qt_plot::set_toolbar_visible(bool visible) { toolbar_->setVisible(visible); }

void qt_plot::sync_toolbar() {
    select_button_->setChecked(!cursor_mode_);
    cursor_button_->setChecked(cursor_mode_);
}

// Without asserts, any value other than 0 reads cursor 1.
double qt_plot::cursor_x(int cursor) const {
    assert(cursor == 0 || cursor == 1);
    return cursor_x_[cursor == 0 ? 0 : 1];
}

// The x of the point nearest to x in x, when that point is in view; else x.
double qt_plot::snap(double x) const {
    // In a graph, findBegin returns the first point with a key at or above x, so the nearest point
    // is that one or the one before it; a curve's points are all scanned. For points 1, 4, 6 and x
    // = 5, 6 is considered first and 4 is no nearer, so 6 wins. With no points, x is returned.
    double best = x;
    double best_distance = std::numeric_limits<double>::infinity();
    const auto consider = [&](double candidate) {
        const double distance = std::abs(candidate - x);
        if (std::isfinite(candidate) && distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    };
    for (const auto& ch : channels_) {
        if (ch.count == 0) continue;
        if (ch.on_curve) {
            for (auto it = ch.curve->data()->constBegin(); it != ch.curve->data()->constEnd(); ++it) consider(it->key);
        } else {
            const auto data = ch.graph->data();
            const auto above = data->findBegin(x, false);
            if (above != data->constEnd()) consider(above->key);
            if (above != data->constBegin()) consider(std::prev(above)->key);
        }
    }
    return custom_->xAxis->range().contains(best) ? best : x;
}

// cursor must be 0 or 1; every caller passes one of these.
void qt_plot::place_cursor(int cursor, double x) {
    cursor_x_[cursor] = x;
    update_cursor_items();
}

void qt_plot::update_cursor_items() {
    for (int i = 0; i < 2; ++i) {
        // Two points with the same x define an infinite vertical line.
        cursor_lines_[i]->point1->setCoords(cursor_x_[i], 0);
        cursor_lines_[i]->point2->setCoords(cursor_x_[i], 1);
        cursor_lines_[i]->setVisible(cursor_mode_);
        cursor_labels_[i]->position->setCoords(cursor_x_[i], 0);
        cursor_labels_[i]->setVisible(cursor_mode_);
    }
}

// Switching on puts the cursors at a third and two thirds of the visible x range before snapping:
// 0..90 gives 30 and 60. Switching off shows the followed ranges again unless the user has panned
// or zoomed. on_cursor_update is left to the callers.
void qt_plot::switch_cursor_mode(bool on) {
    apply_tracking();
    cursor_mode_ = on;
    if (on) {
        const QCPRange shown = custom_->xAxis->range();
        place_cursor(0, snap(shown.lower + shown.size() / 3));
        place_cursor(1, snap(shown.lower + shown.size() * 2 / 3));
    } else if (!user_moved_view_) {
        for (qt_plot_axis* axis : {x_axis_.get(), y_axis_.get(), right_y_axis_.get()}) axis->show_followed();
    }
    // In cursor mode a drag moves a cursor, not the view.
    custom_->setInteraction(QCP::iRangeDrag, !on);
    update_cursor_items();
    sync_toolbar();
    changed();
}

void qt_plot::set_cursor_mode(bool on) {
    if (on == cursor_mode_) return;
    switch_cursor_mode(on);
    if (on_cursor_update) on_cursor_update();
}

// Forces tracking even when no point arrived, and reports the cursors only if cursor mode actually
// ended.
void qt_plot::resume() {
    const bool was_cursor_mode = cursor_mode_;
    if (was_cursor_mode) switch_cursor_mode(false);
    user_moved_view_ = false;
    tracking_pending_ = true;
    apply_tracking();
    changed();
    if (was_cursor_mode && on_cursor_update) on_cursor_update();
}

// --- the user's mouse ------------------------------------------------------

void qt_plot::on_plottable_click(QCPAbstractPlottable* plottable, int index, QMouseEvent* event) {
    // Points are picked only with the left button outside cursor mode.
    if (cursor_mode_ || event->button() != Qt::LeftButton) return;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const auto& ch = channels_[c];
        if (active(ch) != plottable) continue;
        if (index < 0 || index >= ch.count) return;
        double key = 0;
        double value = 0;
        if (ch.on_curve) {
            const auto point = ch.curve->data()->at(index);
            key = point->key;
            value = point->value;
        } else {
            const auto point = ch.graph->data()->at(index);
            key = point->key;
            value = point->value;
        }
        // QCustomPlot also counts a click on the line between two points;
        // only a click on the point itself picks it.
        const QPointF at_point(custom_->xAxis->coordToPixel(key), value_axis_of(ch).coordToPixel(value));
        const QPointF offset = at_point - event->position();
        // A point at pixel (100, 50) clicked at (103, 54) is 5 pixels away, and is picked only if
        // pick_distance is at least 5.
        if (std::hypot(offset.x(), offset.y()) > pick_distance) return;
        const int channel = static_cast<int>(c);
        guarded([&] {
            if (on_point_clicked) on_point_clicked(channel, index);
        });
        return;
    }
}

// Grabs the cursor whose line is nearest in x, within pick_distance pixels. With cursors at 100
// and 104 pixels and a press at 103, the distances are 3 and 1, so cursor 1 is dragged.
void qt_plot::on_mouse_press(QMouseEvent* event) {
    dragged_cursor_ = -1;
    if (!cursor_mode_ || event->button() != Qt::LeftButton) return;
    double nearest = pick_distance + 1;
    for (int i = 0; i < 2; ++i) {
        const double distance = std::abs(custom_->xAxis->coordToPixel(cursor_x_[i]) - event->position().x());
        if (distance <= pick_distance && distance < nearest) {
            nearest = distance;
            dragged_cursor_ = i;
        }
    }
}

void qt_plot::on_mouse_move(QMouseEvent* event) {
    if (dragged_cursor_ < 0 || !cursor_mode_) return;
    const QCPRange shown = custom_->xAxis->range();
    // The cursor stays inside the visible x range before snapping.
    const double x = std::clamp(custom_->xAxis->pixelToCoord(event->position().x()), shown.lower, shown.upper);
    const double snapped = snap(x);
    // An unchanged snapped position causes no redraw and no callback.
    if (snapped == cursor_x_[dragged_cursor_]) return;
    place_cursor(dragged_cursor_, snapped);
    changed();
    guarded([this] {
        if (on_cursor_update) on_cursor_update();
    });
}

// Ends any drag; the next press chooses a cursor afresh.
void qt_plot::on_mouse_release(QMouseEvent*) { dragged_cursor_ = -1; }

}  // namespace brinmar::qt
