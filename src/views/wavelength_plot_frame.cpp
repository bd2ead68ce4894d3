/*
 * Shows one record of the attached data set as absorption and attenuation spectra, with
 * temperature and salinity labels when CTD data is merged. attach_data and refresh both draw
 * through draw_record, which picks the record and fits the value axis. set_live and attach_data
 * share just_stopped_. When live mode ends over held records, set_live moves the scroll bar to the
 * last record and sets the flag, so the next attach_data of the same data set keeps that position
 * instead of going back to record 1.
 */
#include "views/wavelength_plot_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "views/axis_titles.h"
#include "views/value_range.h"
#include "instrument/number_text.h"
#include "views/scroll_bar_position.h"

namespace brinmar {
namespace {

// Channel indices in the order the constructor adds the channels.
constexpr int absorption = 0;
constexpr int attenuation = 1;

}  // namespace

TFr_Spectral::TFr_Spectral(ui::plot& plot, std::string name)
    : TFr_ParentFrame(std::move(name)), plot_(plot), off_scale_(plot, off_scale_marks::values_on::y) {
    plot_.set_title(plot_title);
    // Every channel is removed first so the two added next get indices 0 and 1, as absorption and
    // attenuation assume.
    plot_.remove_all_channels();
    plot_.add_channel("Absorption", ui::channel_style::lines_with_markers);
    plot_.add_channel("Attenuation", ui::channel_style::lines_with_markers);
    plot_.set_channel_colour(attenuation, ui::blue);
    plot_.set_toolbar_buttons(true, false);
    plot_.x_axis().set_tracking(ui::axis_tracking::smooth_scrolling);
    plot_.y_axis().set_tracking(ui::axis_tracking::min_max_scaling);
    plot_.x_axis().set_title(axis_titles::wavelength);
    plot_.y_axis().set_title(axis_titles::coefficients);
}

void TFr_Spectral::attach_data(HYP_Data* d) {
    // The data set an acquisition just stopped on stays where it was shown.
    const bool stopped_here = std::exchange(just_stopped_, false) && d == data;
    data = d;
    // Back to record 1, moved with the scroll bar's handler as a user's move would be.
    if (!stopped_here) move_scroll_bar(SB_Number, 1, [this] { SB_NumberChange(); });
    plot_.clear_channel(absorption);
    plot_.clear_channel(attenuation);
    // A new acquisition's data set holds no line yet: nothing of the last
    // run's count may stay beside its empty plot.
    L_xofxxx.Caption.clear();
    L_Temp.Caption.clear();
    L_Saln.Caption.clear();
    // Marks of the previous data set's values must not stay over the new plot.
    off_scale_.clear();
    // True fits the value axis even with "Zoom to fit" unchecked, so a new data set is not shown
    // on the old one's scale.
    draw_record(true);
}

void TFr_Spectral::refresh() { draw_record(false); }

void TFr_Spectral::draw_record(bool fit_values_anyway) {
    // With no records there is nothing to draw, but an attach still fits the empty axis.
    if (data == nullptr || data->records.empty()) {
        if (fit_values_anyway) plot_.y_axis().zoom_to_fit();
        return;
    }
    const int count = static_cast<int>(data->records.size());
    int index = count - 1;
    // SB_Number counts from 1; the clamp keeps a stale position inside the records now held, so
    // with 5 records a position of 9 shows index 4.
    if (!CB_RealTime.Checked) index = std::clamp(SB_Number.Position - 1, 0, count - 1);
    SB_Number.Visible = !CB_RealTime.Checked;

    plot_.clear_channel(absorption);
    plot_.clear_channel(attenuation);
    // Fitted by the frame while zooming: the axis's own tracking would
    // stretch it to a 999.
    plot_.y_axis().set_tracking(CB_Zoom.Checked ? ui::axis_tracking::held : ui::axis_tracking::min_max_scaling);
    hyp_data record = data->correct_one_line(index);
    // Values beyond the wavelength list have no x to plot against. With 83 wavelengths and 85
    // values, 83 are kept.
    record.a.resize(std::min(data->a_wl.size(), record.a.size()));
    record.c.resize(std::min(data->c_wl.size(), record.c.size()));
    // The x vectors are cut to the same lengths so each channel gets pairs of equal count.
    const std::vector<double> a_wl(data->a_wl.begin(), data->a_wl.begin() + static_cast<std::ptrdiff_t>(record.a.size()));
    const std::vector<double> c_wl(data->c_wl.begin(), data->c_wl.begin() + static_cast<std::ptrdiff_t>(record.c.size()));
    plot_.set_points(absorption, a_wl, record.a);
    plot_.set_points(attenuation, c_wl, record.c);
    const bool fit_value_axis_now = CB_Zoom.Checked || fit_values_anyway;
    // No fit is made when the value axis is not being fitted, and the off-scale marks are drawn
    // from that empty fit.
    const auto fit = fit_value_axis_now ? fit_values({&record.a, &record.c}) : std::nullopt;
    off_scale_.draw(fit, {{record.a, a_wl}, {record.c, c_wl}});
    if (fit_value_axis_now) fit_value_axis(plot_.y_axis(), fit);
    if (CB_Zoom.Checked) plot_.x_axis().zoom_to_fit();

    // The range is set after drawing, from the record count read at the top of draw_record.
    set_scroll_max(SB_Number, count);
    L_xofxxx.Caption = "Line number " + std::to_string(index + 1) + " of " + std::to_string(count);

    if (data->ctd_merged) {
        const auto& rows = data->ctd_per_line.rows;
        // A record the merge did not reach has no temperature or salinity;
        // the previous record's would be misleading.
        if (static_cast<std::size_t>(index) < rows.size()) {
            // The index is a record index, and ctd_per_line holds one row per record the merge
            // reached.
            const CTD_Data::ctd_struct& row = rows[static_cast<std::size_t>(index)];
            L_Temp.Caption = "Temp: " + fixed_text(row.temp, 1) + " C";
            L_Saln.Caption = "Saln: " + fixed_text(row.saln, 1) + " psu";
        } else {
            L_Temp.Caption.clear();
            L_Saln.Caption.clear();
        }
        L_Temp.Visible = true;
        L_Saln.Visible = true;
    }
}

// The box is set and its click handler run, so the scroll bar's visibility follows it.
void TFr_Spectral::set_live(bool live) {
    const bool was_live = CB_RealTime.Checked;
    CB_RealTime.Checked = live;
    CB_RealTimeClick();
    // Cleared on every call, so only a stop that found records leaves the flag set for the next
    // attach.
    just_stopped_ = false;
    // After Stop the last spectrum shown stays, to be browsed from there.
    if (!live && was_live && data != nullptr && !data->records.empty()) {
        const int count = static_cast<int>(data->records.size());
        set_scroll_max(SB_Number, count);
        // count is the last record in the bar's 1-based positions.
        move_scroll_bar(SB_Number, count, [this] { SB_NumberChange(); });
        just_stopped_ = true;
    }
}

void TFr_Spectral::SB_NumberChange() { refresh(); }

void TFr_Spectral::CB_RealTimeClick() { SB_Number.Visible = !CB_RealTime.Checked; }

}  // namespace brinmar
