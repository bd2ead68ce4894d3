// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "data/binning.h"
#include "data/data_set.h"
#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/number_text.h"

namespace brinmar {

// Bins are made of consecutive records, so each is corrected and summarised
// on its own and the memory needed is that of one bin, whatever the length
// of the data set.
void HYP_Data::for_each_bin(bool with_ctd, bool with_chl, const std::function<void(const bin_summary&)>& each) const {
    const std::vector<int> lines = text_file::checked_lines(*this, {});
    for (const int line : lines) {
        const auto l = static_cast<std::size_t>(line);
        if (records[l].a.size() < a_wl.size() || records[l].c.size() < c_wl.size())
            throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
        if (with_ctd && l >= ctd_per_line.rows.size()) throw failure("No CTD values for line " + std::to_string(line) + ".");
        if (with_chl && l >= corrected_records.size()) throw failure(text_file::no_corrected_copy_text(line));
    }
    const std::size_t n_a = a_wl.size(), n_c = c_wl.size();

    std::vector<double> times;
    times.reserve(records.size());
    for (const record_view record : records) times.push_back(record.time);
    const std::vector<bin_range> bins = bins_for(times, binning);
    const std::vector<std::uint8_t> flags = flags_exclude ? record_flags() : std::vector<std::uint8_t>{};
    const auto excluded = [this, &flags](std::size_t l) { return excluded_by_flags(flags, l); };

    // Columns: time, a by channel, c by channel, then the optional ones.
    const std::size_t first_extra = 1 + n_a + n_c;
    std::vector<std::vector<double>> columns(first_extra + 5);
    std::vector<double> scratch;
    bin_summary summary;
    summary.a.resize(n_a);
    summary.c.resize(n_c);
    for (const bin_range& bin : bins) {
        for (auto& column : columns) column.clear();
        for (std::size_t l = bin.first; l < bin.first + bin.count; ++l) {
            const int line = static_cast<int>(l);
            if (excluded(l)) continue;
            const hyp_data values = correct_one_line(line);
            columns[0].push_back(records[l].time);
            for (std::size_t k = 0; k < n_a; ++k) columns[1 + k].push_back(values.a[k]);
            for (std::size_t k = 0; k < n_c; ++k) columns[1 + n_a + k].push_back(values.c[k]);
            if (with_ctd) {
                const CTD_Data::ctd_struct& row = ctd_per_line.rows[l];
                columns[first_extra].push_back(row.temp);
                columns[first_extra + 1].push_back(row.saln);
                columns[first_extra + 2].push_back(row.pres);
            }
            if (with_chl) columns[first_extra + 3].push_back(chl_a(line));
            if (do_residual) columns[first_extra + 4].push_back(residual_temperature(line));
        }
        if (columns[0].empty()) continue;  // every record of the bin excluded
        const auto summarize = [&](std::size_t k) { return summarize_bin(columns[k], binning.statistic, scratch); };
        summary.count = columns[0].size();
        summary.first_time_ms = columns[0].front();
        summary.last_time_ms = columns[0].back();
        summary.time = summarize(0);
        for (std::size_t k = 0; k < n_a; ++k) summary.a[k] = summarize(1 + k);
        for (std::size_t k = 0; k < n_c; ++k) summary.c[k] = summarize(1 + n_a + k);
        if (with_ctd) {
            summary.temp = summarize(first_extra);
            summary.saln = summarize(first_extra + 1);
            summary.pres = summarize(first_extra + 2);
        }
        if (with_chl) summary.chl = summarize(first_extra + 3);
        if (do_residual) summary.residual = summarize(first_extra + 4);
        each(summary);
    }
}

// The processed file's data lines when binning: the statistic of every
// column, then the spread of every column but the time, then the count.
void HYP_Data::write_binned_lines(std::ostream& out, bool with_ctd, bool with_chl) {
    const std::vector<text_file::column> layout = text_file::columns(*this, false);
    column_kinds.clear();
    for (const text_file::column& column : layout) column_kinds.push_back(column.is_a ? 1 : 0);

    std::string text;
    const auto append = [&text](double value) {
        append_general(text, value, text_file::data_digits);
        text += '\t';
    };
    std::vector<const bin_value*> values;
    for_each_bin(with_ctd, with_chl, [&](const bin_summary& bin) {
        values.clear();
        for (const text_file::column& column : layout)
            values.push_back(&(column.is_a ? bin.a : bin.c)[column.channel]);
        if (with_ctd) values.insert(values.end(), {&bin.temp, &bin.saln, &bin.pres});
        if (with_chl) values.push_back(&bin.chl);
        if (do_residual) values.push_back(&bin.residual);
        text.clear();
        append(bin.time.value);
        for (const bin_value* v : values) append(v->value);
        for (const bin_value* v : values) append(v->spread);
        text += std::to_string(bin.count);
        text += "\t\n";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
}

}  // namespace brinmar
