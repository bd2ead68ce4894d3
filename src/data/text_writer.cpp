// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "data/meter_temperature_columns.h"
#include "data/output_file.h"
#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace text_file {

void open_for_saving(std::ofstream& out, const std::string& path) {
    // The system would see the path only up to its first NUL: another file.
    if (path.empty() || path.find('\0') != std::string::npos) throw failure(open_failed_text);
    out.open(path, std::ios::out | std::ios::trunc);
    if (!out.is_open()) throw failure(open_failed_text);
    // A refused write reports its reason here; none is older than the file.
    errno = 0;
}

void open_for_appending(std::ofstream& out, const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) throw failure(open_failed_text);
    out.open(path, std::ios::out | std::ios::app);
    if (!out.is_open()) throw failure(open_failed_text);
}

void finish_saving(std::ofstream& out, const std::string& path, HYP_Data& data) {
    out.close();
    if (out.fail()) throw write_refusal("Unable to finish writing " + path + ".  Is the disk full?", errno);
    data.status_text = "Finished writing output to " + path;
    if (data.helper) data.helper->progress(data.status_text);
}

std::vector<int> checked_lines(const HYP_Data& data, std::vector<int> lines) {
    const std::size_t count = data.records.size();
    if (lines.empty()) {
        lines.resize(count);
        std::iota(lines.begin(), lines.end(), 0);
        return lines;
    }
    for (const int line : lines) {
        if (line >= 0 && static_cast<std::size_t>(line) < count) continue;
        const std::string named = "Line " + std::to_string(line) + " is not in the data set: ";
        if (count == 0) throw failure(named + "it holds no records.");
        if (count == 1) throw failure(named + "its only record is line 0.");
        throw failure(named + "its records are numbered 0 to " + std::to_string(count - 1) + ".");
    }
    return lines;
}

record_view values_of(const HYP_Data& data, int line, bool corrected, hyp_data& corrected_copy) {
    record_view values = data.records[static_cast<std::size_t>(line)];
    if (corrected) {
        corrected_copy = data.correct_one_line(line);
        values = view_of(corrected_copy);
    }
    if (values.a.size() < data.a_wl.size() || values.c.size() < data.c_wl.size())
        throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
    return values;
}

namespace {

// For each rank among the instrument's a (or c) columns, the sorted channel
// the instrument sends there; empty when `order` is no permutation of the
// channels.
std::vector<std::size_t> inverse_of(const std::deque<int>& order, std::size_t channels) {
    constexpr std::size_t unset = static_cast<std::size_t>(-1);
    std::vector<std::size_t> inverse(channels, unset);
    if (order.size() != channels) return {};
    for (std::size_t i = 0; i < channels; ++i) {
        const int rank = order[i];
        if (rank < 0 || static_cast<std::size_t>(rank) >= channels || inverse[static_cast<std::size_t>(rank)] != unset)
            return {};
        inverse[static_cast<std::size_t>(rank)] = i;
    }
    return inverse;
}

}  // namespace

std::vector<column> columns(const HYP_Data& data, bool instrument_order) {
    std::vector<column> layout;
    layout.reserve(data.a_wl.size() + data.c_wl.size());
    if (data.kind == HYP_Data::flt_kind && instrument_order) {
        const auto a_channel = inverse_of(data.a_order, data.a_wl.size());
        const auto c_channel = inverse_of(data.c_order, data.c_wl.size());
        std::size_t a_rank = 0, c_rank = 0;
        bool known = a_channel.size() == data.a_wl.size() && c_channel.size() == data.c_wl.size();
        for (std::size_t k = 0; known && k < data.column_kinds.size(); ++k) {
            const bool is_a = data.column_kinds[k] != 0;
            std::size_t& rank = is_a ? a_rank : c_rank;
            const auto& channel_at = is_a ? a_channel : c_channel;
            known = rank < channel_at.size();
            if (known) layout.push_back({is_a, channel_at[rank++]});
        }
        if (!known || a_rank != data.a_wl.size() || c_rank != data.c_wl.size())
            throw failure(
                "The column order of the nine-channel meter is not known.  Load its device file or data file "
                "again.");
        return layout;
    }
    for (std::size_t k = 0; k < data.c_wl.size(); ++k) layout.push_back({false, k});
    for (std::size_t k = 0; k < data.a_wl.size(); ++k) layout.push_back({true, k});
    return layout;
}

channel_means means(const HYP_Data& data, const std::vector<int>& lines, bool corrected) {
    if (lines.empty()) throw failure("There are no records to average.");
    channel_means sums{std::vector<double>(data.a_wl.size(), 0.0), std::vector<double>(data.c_wl.size(), 0.0)};
    hyp_data copy;
    for (const int line : lines) {
        const record_view values = values_of(data, line, corrected, copy);
        for (std::size_t k = 0; k < sums.a.size(); ++k) sums.a[k] += values.a[k];
        for (std::size_t k = 0; k < sums.c.size(); ++k) sums.c[k] += values.c[k];
    }
    const auto count = static_cast<double>(lines.size());
    for (double& sum : sums.a) sum /= count;
    for (double& sum : sums.c) sum /= count;
    return sums;
}

}  // namespace text_file

namespace {

void append_value(std::string& text, double value) {
    append_general(text, value, text_file::data_digits);
    text += '\t';
}

// The nine-channel meter has no external temperature sensor.
meter_temperature_columns meter_columns_of(const HYP_Data& data) {
    return {data.kind != HYP_Data::flt_kind, true};
}

// A temperature the record does not have is written as "nan", which the
// reader takes as not known; ten digits give back the decoder's float
// exactly.
void append_temperature(std::string& text, float celsius) {
    if (std::isnan(celsius)) {
        text += "nan\t";
        return;
    }
    append_value(text, static_cast<double>(celsius));
}

}  // namespace

void HYP_Data::write_lines(std::ostream& out, std::vector<int> lines, bool corrected, bool average, bool with_ctd,
                           bool instrument_order, bool with_chl, bool with_residual,
                           const std::vector<std::uint8_t>* flags, bool with_meter_temperatures) {
    lines = text_file::checked_lines(*this, std::move(lines));
    const std::vector<text_file::column> layout = text_file::columns(*this, instrument_order);
    // A nine-channel data set keeps the instrument's column order for its
    // later instrument-style files; every other data set is always c, then a.
    if (kind != flt_kind) {
        column_kinds.clear();
        for (const text_file::column& column : layout) column_kinds.push_back(column.is_a ? 1 : 0);
    }

    std::string text;
    if (average) {
        const text_file::channel_means mean = text_file::means(*this, lines, corrected);
        text = "0\t";
        for (const text_file::column& column : layout)
            append_value(text, (column.is_a ? mean.a : mean.c)[column.channel]);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }

    // Refused before the first line, so that a file is never left cut short
    // by a line that was known to be missing from the start.
    for (const int line : lines) {
        const auto l = static_cast<std::size_t>(line);
        if (records[l].a.size() < a_wl.size() || records[l].c.size() < c_wl.size())
            throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
        if (with_ctd && l >= ctd_per_line.rows.size())
            throw failure("No CTD values for line " + std::to_string(line) + ".");
        if (with_chl && l >= corrected_records.size()) throw failure(text_file::no_corrected_copy_text(line));
    }

    // Lines go to the stream in blocks: a stream handed one line at a time
    // would make a system call for each line longer than its own buffer.
    constexpr std::size_t block_bytes = std::size_t{1} << 16;
    text.reserve(block_bytes + 32 * (layout.size() + 8));
    const auto hand_over = [&out, &text] {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    };
    hyp_data copy;
    const meter_temperature_columns meter = meter_columns_of(*this);
    const double line_count = static_cast<double>(lines.size());
    std::size_t written = 0;
    try {
        for (const int line : lines) {
            const auto l = static_cast<std::size_t>(line);
            const record_view values = text_file::values_of(*this, line, corrected, copy);
            append_value(text, records[l].time);
            for (const text_file::column& column : layout)
                append_value(text, column.is_a ? values.a[column.channel] : values.c[column.channel]);
            if (with_ctd) {
                const CTD_Data::ctd_struct& row = ctd_per_line.rows[l];
                append_value(text, row.temp);
                append_value(text, row.saln);
                append_value(text, row.pres);
            }
            if (with_chl) append_value(text, chl_a(line));
            if (with_residual) append_value(text, residual_temperature(line));
            if (flags) append_value(text, (*flags)[l]);
            if (with_meter_temperatures) {
                // During an acquisition the store may hold records the data
                // set's list has not taken up yet; the store keeps their checks.
                const decoder_check& check = l < record_checks.size() ? record_checks[l] : records.check(l);
                if (meter.external) append_temperature(text, check.external_temp);
                if (meter.internal) append_temperature(text, check.internal_temp);
            }
            text += '\n';
            if (text.size() >= block_bytes) hand_over();

            status_text.assign("Writing line ");
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, line).ptr;
            status_text.append(digits, end);
            if (helper) helper->progress_fraction(status_text, static_cast<double>(++written) / line_count);
        }
    } catch (...) {
        // The lines before a refused one stay in the file.
        hand_over();
        throw;
    }
    hand_over();
}

void HYP_Data::write_instrument_header(std::ostream& out) const {
    std::string text = text_file::release_line;
    text += '\n';
    // The last two lines of the continuous-spectrum device file follow its
    // channel lines there; in a data file the column titles take their place.
    std::size_t kept = header_lines.size();
    if (kind == hyp_kind) kept = kept >= 2 ? kept - 2 : 0;
    for (std::size_t i = 0; i < kept; ++i) {
        text += header_lines[i];
        text += '\n';
    }
    // Where the maker's software has lines of its own, which readers keep
    // as header lines and do not count.
    if (start) {
        text += start_line_text(*start);
        text += '\n';
    }
    const meter_temperature_columns meter = meter_columns_of(*this);
    if (write_meter_temperatures) {
        text += meter_temperatures_line_text(meter);
        text += '\n';
    }
    text += "1\t\t\t; acquisition bin size\n";
    // The nine-channel files have no title row of their own; the extra
    // columns must be named all the same.
    if (kind == hyp_kind || write_meter_temperatures) {
        text += "Time(ms)\t";
        for (const text_file::column& column : text_file::columns(*this, true)) {
            text += column.is_a ? 'A' : 'C';
            append_general(text, (column.is_a ? a_wl : c_wl)[column.channel], text_file::header_digits);
            text += '\t';
        }
        if (write_meter_temperatures) {
            for (const std::string_view title : meter_temperature_titles(meter)) {
                text += title;
                text += '\t';
            }
        }
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void HYP_Data::write_selected(const std::string& path, const std::vector<int>& lines) {
    // Corrected values under an instrument header would be read back as raw
    // and corrected again: with any correction on, the records go into a
    // processed file, whose header names what was applied.
    if (is_processed || do_temp || do_saln || do_water || do_scat) {
        write_processed_lines(path, lines, true, false);
        return;
    }
    const std::vector<int> checked = text_file::checked_lines(*this, lines);
    text_file::columns(*this, true);
    std::ofstream out;
    text_file::open_for_saving(out, path);
    write_instrument_header(out);
    write_lines(out, checked, true, false, false, true, false, false, nullptr, write_meter_temperatures);
    text_file::finish_saving(out, path, *this);
}

void HYP_Data::write_raw_text(const std::string& path) {
    text_file::columns(*this, true);
    std::ofstream out;
    text_file::open_for_saving(out, path);
    write_instrument_header(out);
    write_lines(out, {}, false, false, false, true, false, false, nullptr, write_meter_temperatures);
    text_file::finish_saving(out, path, *this);
}

namespace {

constexpr const char* cont_write_failed_text = "Unable to write to the file being saved.  Is the disk full?";

// Where the stream stands in its file: what it has written there, appends
// included. A device file (/dev/null) may not say; 0 then starts anew.
std::uintmax_t written_length(std::ofstream& out) {
    const auto at = out.tellp();
    return at < 0 ? 0 : static_cast<std::uintmax_t>(at);
}

}  // namespace

void HYP_Data::start_cont_saving(const std::string& path) {
    if (cont_stream.is_open()) cont_stream.close();
    cont_stream.clear();
    // A new file holds no records yet, whatever an earlier file got.
    cont_saved_count = 0;
    cont_saved_bytes = 0;
    cont_chosen_path_ = path;
    cont_split_applied_ = start ? cont_split : continuous_split::never;
    cont_period_.reset();
    cont_file_first_ = 0;
    // The lines follow the header, whatever the switch says later.
    cont_meter_temperatures_ = write_meter_temperatures;
    if (cont_split_applied_ != continuous_split::never) {
        // Opened now when there is a record to name it, so that a name that
        // cannot be written is refused at once, as an uncut one is.
        if (!records.empty())
            open_cont_period(split_period_start(cont_split_applied_, *start, records[0].time), 0);
        return;
    }
    text_file::open_for_saving(cont_stream, path);
    errno = 0;
    write_instrument_header(cont_stream);
    cont_stream.flush();
    if (!cont_stream) throw write_refusal(cont_write_failed_text, errno);
    cont_saved_bytes = written_length(cont_stream);
}

void HYP_Data::open_cont_period(std::int64_t period, std::size_t first) {
    if (cont_stream.is_open()) cont_stream.close();
    cont_stream.clear();
    cont_period_ = period;
    cont_file_first_ = first;
    cont_saved_bytes = 0;
    text_file::open_for_saving(cont_stream, split_file_name(cont_chosen_path_, period));
    errno = 0;
    // Every part's header as the first one's, though the switch (which only
    // "Save Raw Data From Device" holds on) has gone off since.
    const bool now = std::exchange(write_meter_temperatures, cont_meter_temperatures_);
    write_instrument_header(cont_stream);
    write_meter_temperatures = now;
    cont_stream.flush();
    if (!cont_stream) throw write_refusal(cont_write_failed_text, errno);
    cont_saved_bytes = written_length(cont_stream);
}

std::string HYP_Data::cont_file_path() const {
    if (cont_split_applied_ == continuous_split::never) return cont_chosen_path_;
    return cont_period_ ? split_file_name(cont_chosen_path_, *cont_period_) : std::string();
}

bool HYP_Data::cont_saving_ready() const {
    if (cont_stream.is_open()) return true;
    return cont_split_applied_ != continuous_split::never && !cont_period_;
}

void HYP_Data::resume_cont_saving(const std::string& path) {
    namespace fs = std::filesystem;
    if (cont_stream.is_open()) cont_stream.close();
    cont_stream.clear();
    const bool cut = cont_split_applied_ != continuous_split::never;
    // Cut, before its first file: the next append opens it.
    if (cut && !cont_period_) return;
    const std::string file = cut ? cont_file_path() : path;
    std::error_code error;
    const bool regular = fs::is_regular_file(file, error);
    const std::uintmax_t length = regular ? fs::file_size(file, error) : 0;
    const bool kept = cont_saved_bytes > 0 && !error && (regular ? length >= cont_saved_bytes : fs::exists(file, error));
    if (!kept) {
        if (!cut) {
            start_cont_saving(path);
            return;
        }
        // This period's file anew; the earlier periods' files are whole.
        cont_saved_count = cont_file_first_;
        open_cont_period(*cont_period_, cont_file_first_);
        return;
    }
    if (regular && length > cont_saved_bytes) {
        fs::resize_file(file, cont_saved_bytes, error);
        if (error) throw failure(text_file::open_failed_text);
    }
    text_file::open_for_appending(cont_stream, file);
}

void HYP_Data::append_cont_saving() {
    if (cont_split_applied_ != continuous_split::never) {
        append_cont_saving_cut();
        return;
    }
    if (!cont_stream.is_open()) throw failure("Continuous saving has not been started.");
    const std::size_t count = records.size();
    if (count == cont_saved_count) return;
    // Fewer records than were written means the list was replaced; an empty
    // list makes the line writer write all of them.
    std::vector<int> lines;
    for (std::size_t i = cont_saved_count; i < count; ++i) lines.push_back(static_cast<int>(i));
    errno = 0;
    write_lines(cont_stream, std::move(lines), false, false, false, true, false, false, nullptr,
                cont_meter_temperatures_);
    // Handed to the system on every tick: a crash or a power cut then loses
    // at most the records of one tick.
    cont_stream.flush();
    if (!cont_stream) throw write_refusal(cont_write_failed_text, errno);
    cont_saved_count = count;
    cont_saved_bytes = written_length(cont_stream);
}

void HYP_Data::append_cont_saving_cut() {
    const std::size_t count = records.size();
    if (count < cont_saved_count) cont_saved_count = 0;
    // A meter clock that stepped back would otherwise name a file already
    // written, and opening it would wipe it.
    const auto period_of = [this](std::size_t i) {
        const std::int64_t own = split_period_start(cont_split_applied_, *start, records[i].time);
        return cont_period_ && own < *cont_period_ ? *cont_period_ : own;
    };
    std::size_t first = cont_saved_count;
    while (first < count) {
        const std::int64_t period = period_of(first);
        if (!cont_period_ || period != *cont_period_) {
            open_cont_period(period, first);
        } else if (!cont_stream.is_open()) {
            throw failure("Continuous saving has not been started.");
        }
        std::vector<int> lines;
        std::size_t end = first;
        for (; end < count && period_of(end) == period; ++end) lines.push_back(static_cast<int>(end));
        errno = 0;
        write_lines(cont_stream, std::move(lines), false, false, false, true, false, false, nullptr,
                    cont_meter_temperatures_);
        cont_stream.flush();
        if (!cont_stream) throw write_refusal(cont_write_failed_text, errno);
        cont_saved_count = end;
        cont_saved_bytes = written_length(cont_stream);
        first = end;
    }
}

}  // namespace brinmar
