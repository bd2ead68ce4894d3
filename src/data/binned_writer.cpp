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

// The processed file's data lines when binning: bins are made of consecutive
// records, so each is corrected and summarised on its own and the memory
// needed is that of one bin, whatever the length of the data set.
void HYP_Data::write_binned_lines(std::ostream& out, bool with_ctd, bool with_chl) {
    const std::vector<int> lines = text_file::checked_lines(*this, {});
    for (const int line : lines) {
        const auto l = static_cast<std::size_t>(line);
        if (records[l].a.size() < a_wl.size() || records[l].c.size() < c_wl.size())
            throw failure("Line " + std::to_string(line) + " has fewer values than there are wavelengths.");
        if (with_ctd && l >= ctd_per_line.rows.size()) throw failure("No CTD values for line " + std::to_string(line) + ".");
        if (with_chl && l >= corrected_records.size()) throw failure(text_file::no_corrected_copy_text(line));
    }
    const std::vector<text_file::column> layout = text_file::columns(*this, false);
    column_kinds.clear();
    for (const text_file::column& column : layout) column_kinds.push_back(column.is_a ? 1 : 0);

    std::vector<double> times;
    times.reserve(records.size());
    for (const record_view record : records) times.push_back(record.time);
    const std::vector<bin_range> bins = bins_for(times, binning);
    const std::vector<std::uint8_t> flags = flags_exclude ? record_flags() : std::vector<std::uint8_t>{};
    const auto excluded = [&flags](std::size_t l) {
        return !flags.empty() && (flags[l] == flag_fail || flags[l] == flag_missing);
    };

    const std::size_t width = 1 + layout.size() + (with_ctd ? 3 : 0) + (with_chl ? 1 : 0) + (do_residual ? 1 : 0);
    std::vector<std::vector<double>> columns(width);
    std::vector<double> scratch;
    std::vector<bin_value> summary(width);
    std::string text;
    const auto append = [&text](double value) {
        append_general(text, value, text_file::data_digits);
        text += '\t';
    };
    for (const bin_range& bin : bins) {
        for (auto& column : columns) column.clear();
        for (std::size_t l = bin.first; l < bin.first + bin.count; ++l) {
            const int line = static_cast<int>(l);
            if (excluded(l)) continue;
            const hyp_data values = correct_one_line(line);
            std::size_t k = 0;
            columns[k++].push_back(records[l].time);
            for (const text_file::column& column : layout)
                columns[k++].push_back(column.is_a ? values.a[column.channel] : values.c[column.channel]);
            if (with_ctd) {
                const CTD_Data::ctd_struct& row = ctd_per_line.rows[l];
                columns[k++].push_back(row.temp);
                columns[k++].push_back(row.saln);
                columns[k++].push_back(row.pres);
            }
            if (with_chl) columns[k++].push_back(chl_a(line));
            if (do_residual) columns[k++].push_back(residual_temperature(line));
        }
        if (columns[0].empty()) continue;  // every record of the bin excluded
        for (std::size_t k = 0; k < width; ++k) summary[k] = summarize_bin(columns[k], binning.statistic, scratch);
        text.clear();
        for (std::size_t k = 0; k < width; ++k) append(summary[k].value);
        for (std::size_t k = 1; k < width; ++k) append(summary[k].spread);
        text += std::to_string(columns[0].size());
        text += "\t\n";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

}  // namespace brinmar
