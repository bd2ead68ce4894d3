#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "ui/failure_report.h"
#include "ui/plot.h"

class QAction;
class QCustomPlot;
class QMenu;
class QCPAbstractPlottable;
class QCPAxis;
class QCPCurve;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPTextElement;
class QMouseEvent;
class QShowEvent;
class QToolButton;

namespace brinmar::qt {

class qt_plot;

// The smallest and largest finite coordinate seen; empty when lo > hi.
struct coordinate_bounds {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    bool empty() const { return lo > hi; }
    void include(double v);
    void include(const coordinate_bounds& other);
};

// One axis of a qt_plot. The axis keeps the range it follows (set by the
// program and moved by tracking); the range shown is that one except while
// the user browses (zoomed, panned or in cursor mode), when tracking still
// moves the followed range but the shown one stays where the user left it.
// set_min, set_span and zoom_to_fit change both.
class qt_plot_axis : public ui::plot_axis {
public:
    // zoom_to_fit widens the range of the points by this fraction of their
    // span on each side (a single value: this fraction of its size, or 1
    // when it is 0).
    static constexpr double fit_margin = 0.05;

    // What the axis measures: the x of every channel, or the y of the
    // channels read against the left or the right value axis.
    enum class role { x, left, right };

    qt_plot_axis(qt_plot& plot, QCPAxis& axis, role which);

    void set_min(double min) override;
    void set_span(double span) override;
    void set_tracking(ui::axis_tracking tracking) override;
    void zoom_to_fit() override;
    void follow_range(double min, double max) override;
    void set_reversed(bool reversed) override;
    void set_title(const std::string& title) override;
    void set_clock_ticks(const std::optional<ui::clock_ticks>& ticks) override;

    ui::axis_tracking tracking() const { return tracking_; }
    const std::optional<ui::clock_ticks>& clock_ticks() const { return clock_ticks_; }

private:
    friend class qt_plot;

    void follow(double lower, double upper);
    void track(const coordinate_bounds& points);
    void show_followed();

    qt_plot& plot_;
    QCPAxis& axis_;
    role role_;
    ui::axis_tracking tracking_ = ui::axis_tracking::min_max_scaling;
    double lower_;
    double upper_;
    std::optional<ui::clock_ticks> clock_ticks_;
};

// ui::plot on QCustomPlot: a toolbar ("Select", "Cursor", "Resume") over a
// plot with a title, a legend, one x axis and a value axis on the left (and,
// while a channel in the legend uses it, one on the right: QCustomPlot's
// yAxis2).
//
// Point indices are the order in which a channel's points were added. A
// channel whose x never decreases is drawn as a QCPGraph (fast for long
// time series); once a point goes back in x the channel moves to a QCPCurve,
// which keeps the order of addition (so lines join the points in that order).
//
// Every change asks for a queued replot, so many changes in one handler draw
// once; axis tracking is applied then too, from the final points. A hidden
// plot (a closed plot window keeps receiving data) draws only when shown.
//
// The user's clicks on points (outside cursor mode) and cursor drags reach
// on_point_clicked and on_cursor_update; a failure thrown there goes to the
// failure report when one is set and never into Qt's event loop. Calls made
// by the program (set_cursor_mode, resume) call the callbacks directly and let
// their failures through.
class qt_plot : public QWidget, public ui::plot {
public:
    // The colours channels get in turn by their index. An odd count, so that
    // channels taken in pairs (2r, 2r + 1) still cycle through every colour.
    static constexpr ui::colour palette[] = {
        {220, 0, 0}, {0, 140, 0}, {150, 0, 150}, {0, 140, 140}, {230, 120, 0}, {120, 120, 0}, {100, 60, 20},
    };
    // How far (pixels) a click may be from a point, or a press from a cursor.
    static constexpr int pick_distance = 8;

    explicit qt_plot(QWidget* parent = nullptr);
    ~qt_plot() override;

    void set_title(const std::string& title) override;

    int add_channel(const std::string& title, ui::channel_style style) override;
    void remove_all_channels() override;
    int channel_count() const override;

    void clear_channel(int channel) override;
    void add_point(int channel, double x, double y) override;
    void set_points(int channel, const std::vector<double>& x, const std::vector<double>& y) override;

    void set_channel_title(int channel, const std::string& title) override;
    void set_channel_in_legend(int channel, bool shown) override;
    ui::colour channel_colour(int channel) const override;
    void set_channel_colour(int channel, ui::colour c) override;

    void set_channel_value_axis(int channel, ui::value_axis axis) override;

    ui::plot_axis& x_axis() override { return *x_axis_; }
    ui::plot_axis& y_axis() override { return *y_axis_; }
    ui::plot_axis& right_y_axis() override { return *right_y_axis_; }

    void set_toolbar_buttons(bool select, bool cursor) override;
    bool cursor_mode() const override { return cursor_mode_; }
    void set_cursor_mode(bool on) override;
    void resume() override;
    double cursor_x(int cursor) const override;

    // Where failures of the callbacks go while the user drives the plot.
    void set_failure_report(ui::failure_report* report) { report_ = report; }
    // Shows or hides the whole toolbar.
    void set_toolbar_visible(bool visible);

    // True while tracking waits for resume(): the user zoomed or panned, or
    // cursor mode is on.
    bool browsing() const { return user_moved_view_ || cursor_mode_; }

    // Pictures of the plot as drawn now (title, legend, axes; not the
    // toolbar), width x height: pixels of a PNG, points of a PDF page,
    // pixels at 96 dpi of an SVG drawing. False when the file could not be
    // written.
    bool write_png(const QString& path, int width, int height);
    bool write_pdf(const QString& path, int width, int height);
    bool write_svg(const QString& path, int width, int height);
    // Puts the picture at its size on screen on the clipboard.
    void copy_to_clipboard();
    // The size on screen of the picture (the plot without its toolbar).
    QSize picture_size() const;
    QString title_text() const;

    // The menu of the right mouse button: "Save Image..." and "Copy".
    QMenu& context_menu() { return *context_menu_; }
    QAction& save_image_action() { return *save_image_action_; }
    QAction& copy_action() { return *copy_action_; }
    // What "Save Image..." does; the item is disabled until it is given.
    void offer_save_image(std::function<void()> save_image);

    // For tests and screenshots.
    QCustomPlot& custom_plot() { return *custom_; }
    // The plottable that holds the channel's points (a QCPGraph or QCPCurve).
    QCPAbstractPlottable& channel_plottable(int channel);
    QToolButton& select_button() { return *select_button_; }
    QToolButton& cursor_button() { return *cursor_button_; }
    QToolButton& resume_button() { return *resume_button_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class qt_plot_axis;

    struct channel {
        std::string title;
        ui::channel_style style;
        ui::colour colour;
        bool in_legend = true;
        QCPGraph* graph = nullptr;  // holds the points while x never decreases
        QCPCurve* curve = nullptr;  // holds them, in order, once it did
        bool on_curve = false;
        ui::value_axis axis = ui::value_axis::left;
        int count = 0;
        double last_x = -std::numeric_limits<double>::infinity();
        coordinate_bounds x, y;
    };

    channel& at(int channel);
    QCPAbstractPlottable* active(const channel& ch) const;
    void style(channel& ch);
    void move_to_curve(channel& ch);
    void use_graph(channel& ch, bool graph);
    void rebuild_legend();

    void points_changed();
    void apply_tracking();
    void changed();
    coordinate_bounds bounds(qt_plot_axis::role which) const;
    QCPAxis& value_axis_of(const channel& ch) const;
    // The right value axis is drawn while a channel in the legend uses it.
    void show_right_axis_when_used();
    void show_range(QCPAxis& axis, double lower, double upper);
    void range_changed_by_user();

    double snap(double x) const;
    void place_cursor(int cursor, double x);
    void update_cursor_items();
    void switch_cursor_mode(bool on);
    void sync_toolbar();

    void on_plottable_click(QCPAbstractPlottable* plottable, int index, QMouseEvent* event);
    void on_mouse_press(QMouseEvent* event);
    void on_mouse_move(QMouseEvent* event);
    void on_mouse_release(QMouseEvent* event);
    void build_context_menu();
    // Follows tracking and lays the plot out before a picture is taken.
    void prepare_picture();
    template <typename Call>
    void guarded(Call&& call);

    QCustomPlot* custom_;
    QCPTextElement* title_;
    QWidget* toolbar_;
    QToolButton* select_button_;
    QToolButton* cursor_button_;
    QToolButton* resume_button_;
    QCPItemStraightLine* cursor_lines_[2];
    QCPItemText* cursor_labels_[2];
    QMenu* context_menu_ = nullptr;
    QAction* save_image_action_ = nullptr;
    QAction* copy_action_ = nullptr;
    std::function<void()> save_image_;
    std::unique_ptr<qt_plot_axis> x_axis_;
    std::unique_ptr<qt_plot_axis> y_axis_;
    std::unique_ptr<qt_plot_axis> right_y_axis_;

    std::vector<channel> channels_;
    ui::failure_report* report_ = nullptr;

    bool tracking_pending_ = false;
    bool replot_when_shown_ = false;
    bool setting_range_ = false;   // the range changes now are ours, not the user's
    bool user_moved_view_ = false;
    bool cursor_mode_ = false;
    double cursor_x_[2] = {0, 0};
    int dragged_cursor_ = -1;
};

}  // namespace brinmar::qt
