#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "ui/controls.h"
#include "ui/plot.h"
#include "views/off_scale_marks.h"
#include "views/record_selection.h"
#include "views/value_range.h"
#include "views/wavelength_selectors.h"

namespace brinmar {

// The time-series view: the corrected absorption of the a-channel chosen by
// SB_awl ("Absorption", channel 0) and the corrected attenuation of the
// c-channel chosen by SB_cwl ("Attenuation", channel 1) of every record,
// against the record's time in milliseconds, one point per record in record
// order (point index = record index).
//
// Picks go to `selection`: a clicked point picks its record; "Grab" picks the
// records between the two data cursors.
//
// Beside a and c the view draws, each on a channel of its own added the
// first time the data set asks for it and emptied (and left out of the
// legend) when it no longer does: with do_flags, the a and c points of
// records flagged suspect, fail or missing ("Flagged (QARTOD)", black); with
// plot_residual and do_residual, each record's residual temperature
// difference in degrees C ("Residual \u0394T (\u00b0C)", green), read against
// the right value axis, titled alike and fitted to it; with
// do_switching, the c points of the filtered periods ("Filtered periods",
// grey). A click on one of their points picks its record. With
// flags_exclude, a click on a record flagged fail or missing picks nothing. While acquisition runs (set_live
// true) the toolbar offers neither cursors nor selection and the axes follow
// the data.
//
// `plot` and `selection` must outlive the frame; the frame sets the plot's
// two callbacks to its handlers and removes them when it is destroyed. The
// corrections of the data set may throw brinmar::failure out of refresh (and
// so out of attach_data and the scroll-bar handlers); nothing is caught here.
class TFr_Time : public wavelength_selector_frame {
public:
    TFr_Time(ui::plot& plot, record_selection& selection, std::string name = {});
    ~TFr_Time() override;

    // Clears the plot and sets the axes to 0-20000 ms (scrolling) and 0-0.1
    // (growing); with wavelengths, fits the scroll bars to the data set and
    // selects the first channels; with records, draws them (see refresh).
    void attach_data(HYP_Data* data) override;
    // Draws every record again; scroll-bar positions are kept. The title
    // names the channels drawn ("Time Plot: a 440.2 nm, c 440.8 nm"). One
    // isolated far outlier (a 999) would squash every other value into a
    // line: the value axis is fitted to the values without the far outliers
    // of either trace (fit_values, value_range.h), and each value it leaves
    // out is marked halfway into the margin beyond the edge it lies past
    // (off_scale_marks; a click on a mark picks its record). Both axes are
    // zoomed to fit, except after an acquisition tick: then the value axis
    // follows the same fit (follow_range, which leaves a user's zoom or pan
    // alone until Resume) and the time axis scrolls by its tracking; the
    // value axis never tracks points itself. Nothing while no data set or
    // no records are attached. The refresh after an acquisition tick
    // (new_data) that finds only new records behind those drawn, with the
    // same channels and corrections, and nothing off scale, adds just their
    // points: the picture is the same.
    void refresh() override;
    void new_data() override { tick_came_ = true; }
    // true: cursor mode off, no Select or Cursor button, no "Grab", back to
    // following the data. false: the Select and Cursor buttons again.
    void set_live(bool live) override;

    // Point `point` of channel `channel` clicked: that record, from the
    // absorption channel when channel is 0.
    void iXYPlot1ClickDataPoint(int channel, int point);
    // The records nearest in time to the two cursors (cursor x truncated
    // toward zero to whole milliseconds), as a range from the earlier to the
    // later; the first record is grabbed like any other.
    void B_GrabClick();
    // "Grab" is offered exactly while cursor mode is on.
    void iXYPlot1BeforeDataCursorUpdate();

    // Off (the default): the time axis shows the time since the first
    // record. On: clock time, 00:00:00 at local midnight of the start the
    // data file's name carries (the first record taken at that time), or,
    // when the name carries none, time since the first record. The axis
    // values stay the meter's milliseconds either way.
    void show_clock_time(bool on) override;
    bool clock_time() const { return clock_time_; }

    push_button B_Grab{.Enabled = true, .Visible = false};

    static constexpr const char* plot_title = "Time Plot";
    static constexpr double initial_time_span_ms = 20000.0;
    static constexpr double initial_value_span = 0.1;  // 1/m

private:
    // The title of each layer's channel, in the legend.
    static constexpr const char* flagged_title = "Flagged (QARTOD)";
    static constexpr const char* residual_title = "Residual \u0394T (\u00b0C)";
    static constexpr const char* filtered_title = "Filtered periods";

private:
    struct layer {
        std::optional<int> channel;
        std::vector<std::pair<int, bool>> picks;  // per point: its record, and whether from a
    };
    void draw_layers(const std::vector<double>& times, const std::optional<value_fit>& fit);
    void draw_layer(layer& l, const char* title, ui::colour colour, const std::vector<double>& x,
                    const std::vector<double>& y, ui::value_axis axis = ui::value_axis::left);
    layer flagged_, residual_, filtered_;
    off_scale_marks off_scale_;
    std::vector<std::uint8_t> flags_;  // of the last drawing
    // The corrected a and c drawn, one per record: a tick's fit takes in
    // every value, while the data set gives only the new ones.
    std::vector<double> a_values_, c_values_;

    void reset_axes();
    void label_time_axis();
    int nearest_record(double time_ms) const;

    // What the plot shows: the records 0 .. records - 1 of `data` (the
    // first and last of them taken at first_ms and last_ms) in the two
    // channels, corrected as `settings` say.
    struct drawn_series {
        const HYP_Data* data = nullptr;
        int a_channel = 0;
        int c_channel = 0;
        std::size_t records = 0;
        double first_ms = 0.0;
        double last_ms = 0.0;
        HYP_Data::series_settings settings{};
    };
    // The records a refresh may append to those drawn; 0 when everything
    // is drawn anew.
    std::size_t drawn_still_valid(const drawn_series& now, bool after_tick) const;

    ui::plot& plot_;
    record_selection& selection_;
    bool clock_time_ = false;
    // An acquisition tick came since the last refresh: records may have been
    // appended, nothing else changed behind the data set's settings.
    bool tick_came_ = false;
    std::optional<drawn_series> drawn_;
};

}  // namespace brinmar
