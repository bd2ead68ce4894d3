#include "views/data_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "data/data_set.h"
#include "data/save_file.h"
#include "views/axis_titles.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

// The general format of the grid's single numbers: shortest form, up to 15
// significant digits.
constexpr int general_digits = 15;

std::string line_title(int line) { return "Line " + std::to_string(line); }

std::string range_title(int first, int last) {
    return "Lines " + std::to_string(first) + " - " + std::to_string(last);
}

// The first `count` values of a corrected record; a processed record comes
// back as stored and may hold fewer.
std::size_t channel_count(const std::vector<double>& values, std::size_t count) {
    return std::min(values.size(), count);
}

std::vector<double> first_values(const std::vector<double>& values, std::size_t count) {
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(channel_count(values, count))};
}

std::vector<double> as_vector(const std::deque<double>& list) { return {list.begin(), list.end()}; }

}  // namespace

TFr_Data::TFr_Data(data_frame_toolkit toolkit) : ui_(toolkit) {
    ui_.plot.set_title("");
    ui_.plot.x_axis().set_title(axis_titles::wavelength);
    ui_.plot.y_axis().set_title(axis_titles::coefficients);
}

void TFr_Data::attach_data(HYP_Data* d) {
    data = d;
    lines.clear();
    ranges.clear();
    ui_.plot.remove_all_channels();
    // The old rows name records of a data set that may be gone: the save
    // buttons must not stay enabled over them until the next refresh.
    show_empty_list();
}

void TFr_Data::refresh() {
    if (row_count() == 0) {
        ui_.plot.remove_all_channels();
        show_empty_list();
        return;
    }
    if (!data || data->records.empty()) return;

    ui_.plot.remove_all_channels();
    const int rows = row_count();
    SG_List.RowCount = rows;
    SG_List.Rows.assign(static_cast<std::size_t>(rows), {});
    SG_List.Row = std::min(SG_List.Row, rows - 1);
    SG_List.Selection.Bottom = std::min(SG_List.Selection.Bottom, rows - 1);
    if (SG_List.Selection.Top > SG_List.Selection.Bottom) SG_List.Selection = {};
    B_SaveWater.Enabled = B_SaveSelected.Enabled = B_SaveDev.Enabled = true;

    const int line_rows = static_cast<int>(lines.size());
    for (int r = 0; r < line_rows; ++r) show_line_row(r, lines[static_cast<std::size_t>(r)].line);
    for (std::size_t i = 0; i < ranges.size(); ++i) show_range_row(line_rows + static_cast<int>(i), ranges[i]);

    ui_.plot.x_axis().zoom_to_fit();
    ui_.plot.y_axis().zoom_to_fit();
}

void TFr_Data::show_empty_list() {
    SG_List.RowCount = 1;
    SG_List.Rows.assign(1, {});
    SG_List.Row = 0;
    SG_List.Selection = {};
    B_SaveWater.Enabled = B_SaveSelected.Enabled = B_SaveDev.Enabled = false;
}

void TFr_Data::show_line_row(int row, int line) {
    assert(line >= 0 && static_cast<std::size_t>(line) < data->records.size());
    const hyp_data q = data->correct_one_line(line);
    const std::string title = line_title(line);
    auto& cells = SG_List.Rows[static_cast<std::size_t>(row)];
    cells[0] = title;
    cells[1] = general_text(q.time, general_digits);
    cells[2] = depth_text(line);

    add_row_channels(row, title, first_values(q.a, data->a_wl.size()), first_values(q.c, data->c_wl.size()));
}

void TFr_Data::show_range_row(int row, const blobbything& range) {
    const int f = range.first;
    const int e = range.last;
    assert(f >= 0 && f <= e && static_cast<std::size_t>(e) < data->records.size());
    const std::size_t n_a = data->a_wl.size();
    const std::size_t n_c = data->c_wl.size();
    std::vector<double> sum_a(n_a, 0.0);
    std::vector<double> sum_c(n_c, 0.0);
    // Records the quality flags leave out take no part in the mean.
    const std::vector<std::uint8_t> flags = data->flags_exclude ? data->record_flags() : std::vector<std::uint8_t>{};
    int used = 0;
    for (int k = f; k < e; ++k) {
        if (data->excluded_by_flags(flags, static_cast<std::size_t>(k))) continue;
        ++used;
        const hyp_data q = data->correct_one_line(k);
        for (std::size_t j = 0; j < channel_count(q.a, n_a); ++j) sum_a[j] += q.a[j];
        for (std::size_t j = 0; j < channel_count(q.c, n_c); ++j) sum_c[j] += q.c[j];
    }

    const std::string title = range_title(f, e);
    auto& cells = SG_List.Rows[static_cast<std::size_t>(row)];
    const auto fe = static_cast<std::size_t>(f);
    const auto ee = static_cast<std::size_t>(e);
    cells[1] = fixed_text(data->records[fe].time, 6) + " - " + fixed_text(data->records[ee].time, 6);
    const auto& ctd = data->ctd_per_line.rows;
    cells[2] = data->ctd_merged && ee < ctd.size()
                   ? fixed_text(ctd[fe].pres, 2) + " - " + fixed_text(ctd[ee].pres, 2)
                   : std::string(no_depth_text);

    if (used == 0) {
        // No record to average: 0/0 would draw a spectrum of NaN.
        cells[0] = title + no_records_mark;
        add_row_channels(row, title, {}, {});
        return;
    }
    cells[0] = title;
    const auto count = static_cast<double>(used);
    for (double& v : sum_a) v /= count;
    for (double& v : sum_c) v /= count;
    add_row_channels(row, title, sum_a, sum_c);
}

void TFr_Data::add_row_channels(int row, const std::string& title, const std::vector<double>& a,
                                const std::vector<double>& c) {
    ui::plot& plot = ui_.plot;
    const int a_channel = plot.add_channel(title + " a", ui::channel_style::lines_with_markers);
    const int c_channel = plot.add_channel(title + " c", ui::channel_style::lines_with_markers);
    assert(a_channel == 2 * row && c_channel == 2 * row + 1);
    (void)row;
    plot.set_channel_in_legend(c_channel, !c.empty());
    plot.set_channel_in_legend(a_channel, !a.empty() || c.empty());
    std::vector<double> a_wl = as_vector(data->a_wl);
    std::vector<double> c_wl = as_vector(data->c_wl);
    a_wl.resize(a.size());
    c_wl.resize(c.size());
    plot.set_points(a_channel, a_wl, a);
    plot.set_points(c_channel, c_wl, c);
    // The row's c spectrum in a darker shade of its a spectrum's colour: the
    // pair still reads as one row, and a and c stay apart.
    const ui::colour a_colour = plot.channel_colour(a_channel);
    plot.set_channel_colour(c_channel, ui::colour{static_cast<std::uint8_t>(a_colour.red / 2),
                                                  static_cast<std::uint8_t>(a_colour.green / 2),
                                                  static_cast<std::uint8_t>(a_colour.blue / 2)});
}

std::string TFr_Data::depth_text(int line) const {
    const auto& ctd = data->ctd_per_line.rows;
    const auto l = static_cast<std::size_t>(line);
    if (!data->ctd_merged || l >= ctd.size()) return no_depth_text;
    return general_text(ctd[l].pres, general_digits);
}

void TFr_Data::add_line(int line, bool from_a) {
    lines.push_back({line, from_a});
    refresh();
}

void TFr_Data::add_range(int first, int last, bool flag) {
    assert(first <= last);
    ranges.push_back({first, last, flag});
    refresh();
}

std::vector<int> TFr_Data::highlighted_rows_bottom_up() const {
    std::vector<int> rows;
    const auto& span = SG_List.Selection;
    if (span.Top < 0) {
        rows.push_back(SG_List.Row);
        return rows;
    }
    for (int r = span.Bottom; r >= span.Top; --r) rows.push_back(r);
    return rows;
}

std::vector<int> TFr_Data::selected_lines() const {
    std::vector<int> selected;
    const int line_rows = static_cast<int>(lines.size());
    for (const int r : highlighted_rows_bottom_up()) {
        if (r < 0 || r >= row_count()) continue;
        if (r < line_rows) {
            selected.push_back(lines[static_cast<std::size_t>(r)].line);
        } else {
            const blobbything& range = ranges[static_cast<std::size_t>(r - line_rows)];
            for (int k = range.first; k < range.last; ++k) selected.push_back(k);
        }
    }
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

void TFr_Data::B_RemoveSelectedClick() {
    if (row_count() == 0) return;
    // Bottom-up, so that each removal leaves the rows above it where they were.
    for (const int r : highlighted_rows_bottom_up()) {
        if (r < 0 || r >= row_count()) continue;
        const int line_rows = static_cast<int>(lines.size());
        if (r >= line_rows)
            ranges.erase(ranges.begin() + (r - line_rows));
        else
            lines.erase(lines.begin() + r);
    }
    refresh();
}

void TFr_Data::B_RemoveAllClick() {
    ranges.clear();
    lines.clear();
    refresh();
}

bool TFr_Data::have_selection(const std::vector<int>& selected) {
    if (!selected.empty() && data) return true;
    ui_.message_boxes.show(nothing_to_save_text, nothing_to_save_title, ui::button::ok);
    return false;
}

std::string TFr_Data::proposed_name(std::size_t cut, const char* suffix) const {
    const std::string& file = data->data_file;
    return (file.size() > cut ? file.substr(0, file.size() - cut) : std::string()) + suffix;
}

void TFr_Data::B_SaveSelectedClick() {
    const std::vector<int> selected = selected_lines();
    if (!have_selection(selected)) return;

    ui::save_file_dialog& dialog = ui_.SaveDialog1;
    dialog.set_title(save_selected_caption);
    dialog.set_filter(save_selected_filter);
    dialog.set_file_name(proposed_name(4, "_chunk.dat"));
    const std::optional<std::string> path = dialog.run("save_selected");
    if (!path) return;

    save_file(*data, *path, [&](const std::string& write_path) { data->write_selected(write_path, selected); });
}

void TFr_Data::B_SaveWaterClick() {
    const std::vector<int> selected = selected_lines();
    if (!have_selection(selected)) return;
    TF_MakeWater& dialog = ui_.make_water;

    // The water file must hold the blank as measured: no correction but the
    // one for the water's own temperature, which the dialog asks for. The
    // dialog's fields are read as its last showing left them. The user's
    // corrections are the data set's again when the command ends, however it
    // ends: a later Save must carry the corrections the tab shows.
    const struct kept_corrections {
        HYP_Data& data;
        const bool do_temp = data.do_temp, do_saln = data.do_saln, do_scat = data.do_scat;
        const int temp_source = data.temp_source;
        const double const_temp = data.const_temp;
        const bool scat_label_baseline = data.scat_label_baseline;
        ~kept_corrections() {
            data.do_temp = do_temp;
            data.do_saln = do_saln;
            data.do_scat = do_scat;
            data.temp_source = temp_source;
            data.const_temp = const_temp;
            data.scat_label_baseline = scat_label_baseline;
        }
    } kept{*data};
    data->do_temp = false;
    data->do_saln = false;
    data->do_scat = false;
    data->temp_source = 1;
    data->const_temp = dialog.temperature();
    data->scat_label_baseline = dialog.PD_Scattering_ItemIndex != 0;

    const std::size_t n_a = data->a_wl.size();
    const std::size_t n_c = data->c_wl.size();
    std::vector<double> mean_a(n_a, 0.0);
    std::vector<double> mean_c(n_c, 0.0);
    for (const int k : selected) {
        const hyp_data q = data->correct_one_line(k);
        for (std::size_t j = 0; j < channel_count(q.a, n_a); ++j) mean_a[j] += q.a[j];
        for (std::size_t j = 0; j < channel_count(q.c, n_c); ++j) mean_c[j] += q.c[j];
    }
    const auto count = static_cast<double>(selected.size());
    for (double& v : mean_a) v /= count;
    for (double& v : mean_c) v /= count;

    dialog.E_Temp.clear();
    dialog.PD_Scattering_ItemIndex = ui_.scattering_choice.ItemIndex;
    dialog.E_ScatWL = ui_.scattering_wavelength.Text;
    dialog.absorption = {as_vector(data->a_wl), mean_a};
    dialog.attenuation = {as_vector(data->c_wl), mean_c};
    dialog.begin_showing();
    ui_.modal.run_modal(dialog);
    if (dialog.ModalResult() != mr_ok) return;

    ui::save_file_dialog& save = ui_.SaveDialog1;
    save.set_title(save_water_caption);
    save.set_filter(save_water_filter);
    save.set_file_name(proposed_name(4, "_water.wcf"));
    const std::optional<std::string> path = save.run("save_water");
    if (!path) return;

    data->corrected_records.clear();
    data->corrected_records.push_back({0.0, mean_a, mean_c});
    // Emptied again however the save ends: the mean is no record of the data.
    const struct mean_dropped {
        HYP_Data& data;
        ~mean_dropped() { data.corrected_records.clear(); }
    } dropped{*data};
    save_file(*data, *path, [&](const std::string& write_path) {
        data->write_water_file(write_path, selected, dialog.temperature());
    });
}

void TFr_Data::B_SaveDevClick() {
    const std::vector<int> selected = selected_lines();
    if (!have_selection(selected)) return;

    ui::save_file_dialog& dialog = ui_.SaveDialog1;
    dialog.set_title(save_dev_caption);
    dialog.set_filter(save_dev_filter);
    // A name ending in "dat" becomes the same name ending in "dev".
    dialog.set_file_name(proposed_name(3, "dev"));
    const std::optional<std::string> path = dialog.run("save_dev");
    if (!path) return;

    save_file(*data, *path, [&](const std::string& write_path) { data->write_device_file(write_path, selected); });
}

}  // namespace brinmar
