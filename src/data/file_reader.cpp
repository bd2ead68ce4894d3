// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/data_set.h"
#include "data/meter_temperature_columns.h"
#include "data/text_fields.h"
#include "instrument/failure.h"

namespace brinmar {

namespace tf = text_fields;

namespace {

constexpr const char* unable_to_open_text = "Unable to open file.";
constexpr const char* not_instrument_text = "File does not appear to be an HYP or FLT file.";
constexpr const char* lost_text = "can't figure out where I am";
constexpr const char* water_as_data_text =
    "You can not load water files as data.  This will be changed in the next release.\n";
constexpr const char* other_device_text = "Water file not from the same device as data file";
constexpr const char* other_count_text = "Water has differing number of wavelengths than data file!";
constexpr const char* processed_as_water_text = "A processed file cannot be used as a water calibration.";
constexpr const char* incomplete_water_text = "The water calibration file is incomplete.";

// The continuous-spectrum serial is a 32-bit hexadecimal word whose top byte
// is the model's 0x53.
constexpr long hyp_serial_base = 0x53000000;
constexpr std::size_t flt_channels = 9;
// Between the channel lines and the bin-size line, files of the instrument
// maker's software carry the device file's two trailing lines; ours do not.
constexpr std::size_t device_trailing_lines = 2;
constexpr std::size_t progress_every = 1000;
// Each short line is named up to this many times per file; the total follows.
constexpr std::size_t short_lines_named = 10;
constexpr std::size_t no_field = static_cast<std::size_t>(-1);

enum class file_kind { hyp, flt, processed, water, other };

// Told by the second line, whatever its case.
file_kind kind_of(std::string_view second_line) {
    if (tf::starts_with_ignoring_case(second_line, "HYP")) return file_kind::hyp;
    if (tf::starts_with_ignoring_case(second_line, "FLT")) return file_kind::flt;
    if (tf::starts_with_ignoring_case(second_line, "Brinmar")) return file_kind::processed;
    if (tf::starts_with_ignoring_case(second_line, "Water")) return file_kind::water;
    return file_kind::other;
}

// Lines of a file with their numbers; a look ahead puts lines back.
class line_reader {
public:
    line_reader(std::istream& in, int lines_already_read, const std::string& path)
        : in_(in), number_(lines_already_read), path_(path) {
        std::error_code unknown;
        const std::uintmax_t size = std::filesystem::file_size(path, unknown);
        if (!unknown) file_bytes_ = static_cast<double>(size);
    }

    bool next(std::string& line) {
        if (!pending_.empty()) {
            line = std::move(pending_.back());
            pending_.pop_back();
        } else if (!tf::read_line(in_, line)) {
            return false;
        }
        ++number_;
        return true;
    }

    // Past the end of the file a line reads as empty.
    const std::string& next_or_empty(std::string& line) {
        if (!next(line)) line.clear();
        return line;
    }

    // The line put back last is read first.
    void put_back(std::string line) {
        pending_.push_back(std::move(line));
        --number_;
    }

    int number() const { return number_; }  // of the line read last, counted from 1

    // The part of the file read so far, 0 to 1; negative when the file's
    // length or the position in it is not known.
    double fraction_read() const {
        if (file_bytes_ <= 0.0) return -1.0;
        if (in_.eof()) return 1.0;
        const std::streamoff at = in_.tellg();
        if (at < 0) return -1.0;
        return std::min(1.0, static_cast<double>(at) / file_bytes_);
    }

    // Where the line read last is, for a refusal: "<file>, line <n>".
    std::string place() const { return path_ + ", line " + std::to_string(number_); }

    // `field` as a whole number, or the refusal naming this line and the
    // field's column (counted from 1).
    double number_in(std::string_view field, std::size_t column) const {
        const auto value = tf::whole_number(field);
        if (!value) throw failure(not_a_number_text(place() + ", column " + std::to_string(column), field));
        return *value;
    }

private:
    std::istream& in_;
    std::vector<std::string> pending_;
    int number_;
    const std::string& path_;
    double file_bytes_ = 0.0;
};

std::optional<std::string_view> first_field(std::string_view line) { return tf::fields(line).next(); }

constexpr std::string_view processing_prefix = "Processing: ";

bool looks_like_data(std::string_view line) {
    const auto field = first_field(line);
    return field && tf::starts_with_number(*field);
}

bool is_title_line(std::string_view line) {
    const auto field = first_field(line);
    return field && !tf::starts_with_number(*field);
}

// What one data line holds: the time in field 0, then one field per value
// column, then (at the given fields) the onboard temperature and pressure.
// With the meter's temperature columns, the onboard temperature is the
// external one and internal_field the internal one; there is no pressure.
struct column_layout {
    std::size_t channels = 0;
    std::vector<std::pair<bool, std::size_t>> values;  // per column: is it a, which channel
    std::size_t temp_field = no_field;
    std::size_t pres_field = no_field;
    std::optional<meter_temperature_columns> meter;
    std::size_t internal_field = no_field;
};

// The meter's temperature columns in place of the onboard temperature and
// pressure, right after the value columns.
void take_meter_columns(column_layout& layout, const meter_temperature_columns& meter) {
    layout.meter = meter;
    std::size_t field = 1 + layout.values.size();
    layout.temp_field = meter.external ? field++ : no_field;
    layout.internal_field = meter.internal ? field : no_field;
    layout.pres_field = no_field;
}

// All c channels, then all a channels, then temperature, a skipped field and
// pressure: the layout of the continuous-spectrum instrument files.
column_layout c_then_a(std::size_t channels) {
    column_layout layout;
    layout.channels = channels;
    for (std::size_t i = 0; i < channels; ++i) layout.values.emplace_back(false, i);
    for (std::size_t i = 0; i < channels; ++i) layout.values.emplace_back(true, i);
    layout.temp_field = 1 + 2 * channels;
    layout.pres_field = layout.temp_field + 2;
    return layout;
}

// The nine-channel instrument's interleaved columns: the k-th a column (in
// column order) carries the sorted a channel whose a_order entry is k.
template <class Kinds, class Order>
column_layout instrument_columns(const Kinds& kinds, const Order& a_order, const Order& c_order) {
    const auto inverse = [](const Order& order) {
        std::vector<std::size_t> channel_of_rank(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) channel_of_rank[static_cast<std::size_t>(order[k])] = k;
        return channel_of_rank;
    };
    const std::vector<std::size_t> a_channel = inverse(a_order), c_channel = inverse(c_order);
    column_layout layout;
    layout.channels = a_order.size();
    std::size_t a_rank = 0, c_rank = 0;
    for (const auto kind : kinds) {
        const bool is_a = kind == 1;
        layout.values.emplace_back(is_a, is_a ? a_channel[a_rank++] : c_channel[c_rank++]);
    }
    layout.temp_field = 1 + layout.values.size();
    layout.pres_field = layout.temp_field + 2;
    return layout;
}

enum class line_content { blank, short_line, record };

// What a data line holds beyond its values.
struct record_extras {
    double temp = 0.0, pres = 0.0;  // onboard: degrees C, dbar
    bool temp_read = false;
    // The meter's temperature columns, kept as the decoder keeps them; NaN
    // where the line gives "nan" or nothing.
    float external = std::numeric_limits<float>::quiet_NaN();
    float internal = std::numeric_limits<float>::quiet_NaN();
};

// A meter temperature column: a whole number a float holds, or "nan", which
// the writers put where a record had none.
float meter_temperature(std::string_view field, std::size_t column, const line_reader& lines) {
    if (field == "nan") return std::numeric_limits<float>::quiet_NaN();
    const double celsius = lines.number_in(field, column);
    // Beyond a float the conversion itself would be undefined.
    if (std::abs(celsius) > std::numeric_limits<float>::max())
        throw failure(not_a_number_text(lines.place() + ", column " + std::to_string(column), field));
    return static_cast<float>(celsius);
}

// A line with fewer values than channels is told apart before any number is
// read: a last line cut short is skipped, not refused for its cut number.
// Every value read must be a whole number; anything else is refused, naming
// the line and column, since a prefix read would pass off a wrong value.
line_content parse_record(std::string_view line, const column_layout& layout, hyp_data& record,
                          record_extras& extras, const line_reader& lines) {
    tf::fields counter(line);
    if (!counter.next()) return line_content::blank;
    if (!counter.skip(layout.values.size())) return line_content::short_line;

    tf::fields fields(line);
    record.time = lines.number_in(*fields.next(), 1);
    record.a.assign(layout.channels, 0.0);
    record.c.assign(layout.channels, 0.0);
    std::size_t column = 1;
    for (const auto& [is_a, channel] : layout.values)
        (is_a ? record.a : record.c)[channel] = lines.number_in(*fields.next(), ++column);
    extras = record_extras{};
    std::size_t last = 0;
    for (const std::size_t field : {layout.temp_field, layout.pres_field, layout.internal_field})
        if (field != no_field) last = std::max(last, field);
    for (std::size_t at = layout.values.size() + 1; at <= last; ++at) {
        const auto value = fields.next();
        if (!value) break;
        if (layout.meter) {
            if (at == layout.temp_field) {
                extras.external = meter_temperature(*value, at + 1, lines);
                extras.temp = extras.external;
                extras.temp_read = !std::isnan(extras.external);
            }
            if (at == layout.internal_field) extras.internal = meter_temperature(*value, at + 1, lines);
            continue;
        }
        if (at == layout.temp_field) {
            extras.temp = lines.number_in(*value, at + 1);
            extras.temp_read = true;
        }
        if (at == layout.pres_field) extras.pres = lines.number_in(*value, at + 1);
    }
    return line_content::record;
}

// A day's file takes seconds to read: the part read lets the window show how
// far it has got.
void report(HYP_Data& d, std::string text, double fraction) {
    d.status_text = std::move(text);
    d.helper->progress_fraction(d.status_text, fraction);
}

// Reads data lines to the end of the file (or, for processed files, to the
// first empty line) into records or water_records.
// `batch_full`, when given, is called whenever `batch` records are held.
void read_records(HYP_Data& d, line_reader& lines, const column_layout& layout, bool as_water,
                  bool blank_line_ends, std::size_t batch = 0, const std::function<void()>& batch_full = {}) {
    std::string line;
    std::size_t count = 0, short_lines = 0;
    record_extras extras;
    // A blank is taken whole or not at all: a refused line must not leave
    // half of one behind.
    std::deque<hyp_data> water;
    d.skipped_lines_text.clear();
    while (lines.next(line)) {
        hyp_data record;
        const line_content content = parse_record(line, layout, record, extras, lines);
        if (content == line_content::blank) {
            if (blank_line_ends) break;
            continue;
        }
        if (content == line_content::short_line) {
            // A record shorter than the wavelength lists would break every
            // correction and writer.
            if (++short_lines <= short_lines_named) {
                const std::string text =
                    "Line " + std::to_string(lines.number()) + " holds fewer values than there are channels; it was skipped.\n";
                d.helper->notice(text);
                d.skipped_lines_text += text;
            }
            continue;
        }
        if (as_water) {
            water.push_back(std::move(record));
        } else {
            // Rows line up with records, also after records that came without any.
            while (d.onboard_per_line.rows.size() < d.records.size()) d.onboard_per_line.rows.emplace_back();
            while (d.ctd_per_line.rows.size() < d.records.size()) d.ctd_per_line.rows.emplace_back();
            d.records.push_back(std::move(record));
            if (layout.meter) {
                decoder_check check;
                check.internal_temp = extras.internal;
                check.external_temp = extras.external;
                d.record_checks.push_back(check);
                // One record without its water temperature refuses the
                // onboard source from then on, rather than correct it with
                // a temperature nobody measured.
                if (layout.meter->external && !extras.temp_read) ++d.onboard_temperature_gaps;
                d.onboard_temperatures = layout.meter->external && d.onboard_temperature_gaps == 0;
            } else if (extras.temp_read) {
                // A file without the column would give every record 0 degrees.
                d.onboard_temperatures = true;
            }
            const CTD_Data::ctd_struct onboard{0.0, extras.pres, 0.0, extras.temp};
            d.onboard_per_line.rows.push_back(onboard);
            d.ctd_per_line.rows.push_back(onboard);
            if (batch_full && d.records.size() >= batch) batch_full();
        }
        if (count % progress_every == 0) report(d, "Reading line " + std::to_string(count), lines.fraction_read());
        ++count;
    }
    if (count > 0 && (count - 1) % progress_every != 0)
        report(d, "Reading line " + std::to_string(count - 1), lines.fraction_read());
    if (short_lines > 0) {
        const std::string text = std::to_string(short_lines) + (short_lines == 1 ? " line was" : " lines were") +
                                 " skipped for holding fewer values than there are channels.\n";
        // Lost records are said whether or not notices are wanted.
        d.helper->warning(text);
        if (short_lines > 1) d.skipped_lines_text += text;
    }
    if (!water.empty()) {
        for (hyp_data& record : water) d.water_records.push_back(std::move(record));
        d.water_loaded = true;
    }
}

// Header lines 3 to 8 (continuous-spectrum: 3 to 9) and the two after them:
// the device file's header lines from its second on.
struct instrument_header {
    std::deque<std::string> lines;
    long serial = 0;
    double factory_temp = 0.0;
    int num_wl = 0;
};

// A header number must end its word ("20.6 C" reads, "2O.6 C" is refused):
// `from` is where the number began, `rest` what followed it.
void check_number_ends_word(std::string_view from, std::string_view rest, const line_reader& lines) {
    if (rest.empty() || tf::is_c_space(rest.front())) return;
    std::size_t end = 0;
    while (end < from.size() && !tf::is_c_space(from[end])) ++end;
    throw failure(not_a_number_text(lines.place(), from.substr(0, end)));
}

instrument_header read_instrument_header(line_reader& lines, bool hyp) {
    instrument_header header;
    std::string line;
    const int last = hyp ? 11 : 10;
    for (int number = 3; number <= last; ++number) {
        std::string_view text = lines.next_or_empty(line);
        if (number == 3) {
            // As the device file reads its serial line: hexadecimal after a
            // 0x, less the model byte; otherwise decimal.
            while (!text.empty() && tf::is_c_space(text.front())) text.remove_prefix(1);
            const bool hexadecimal = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            const std::string_view from = text;
            const auto value = tf::take_integer(text, hexadecimal ? 16 : 10);
            if (value) check_number_ends_word(from, text, lines);
            header.serial = value ? *value - (hexadecimal ? hyp_serial_base : 0) : 0;
        } else if (number == 5) {
            // "%*s%lf": the word before the temperature is passed over.
            while (!text.empty() && tf::is_c_space(text.front())) text.remove_prefix(1);
            while (!text.empty() && !tf::is_c_space(text.front())) text.remove_prefix(1);
            while (!text.empty() && tf::is_c_space(text.front())) text.remove_prefix(1);
            const std::string_view from = text;
            const auto value = tf::take_number(text);
            if (value) check_number_ends_word(from, text, lines);
            header.factory_temp = value.value_or(0.0);
        } else if (number == 9 && hyp) {
            header.num_wl = static_cast<int>(tf::take_integer(text, 10).value_or(0));
        }
        header.lines.push_back(line);
    }
    return header;
}

// Where the header of an instrument-style file ends, after its channel lines:
// at the bin-size line (which our writers put right after the kept header
// lines, and the maker's software after the device file's two trailing
// lines), followed perhaps by a title line. A file without a bin-size line
// ends its header at the first line that starts with a number.
struct header_end {
    std::vector<std::string> before_bin_size;
    std::optional<std::string> bin_size;
    std::optional<std::string> titles;
    std::string titles_place;  // "<file>, line <n>" of the title row
    std::optional<meter_clock_start> start;  // Brinmar's start line, wherever it stood
    std::optional<meter_temperature_columns> meter;  // announced by Brinmar's line
};

header_end read_header_end(line_reader& lines) {
    header_end end;
    std::vector<std::string> seen;
    std::string line;
    while (seen.size() <= device_trailing_lines && lines.next(line)) {
        if (const auto start = read_start_line(line)) {
            end.start = start;
            continue;
        }
        if (const auto said = read_meter_temperatures_line(line)) {
            if (!said->wrong_title.empty() || (!said->columns.external && !said->columns.internal))
                throw failure(lines.place() + ": the meter's temperature columns are titled " +
                              std::string(external_temperature_title) + " and " +
                              std::string(internal_temperature_title) + ", in that order; \"" + said->wrong_title +
                              "\" is not one of them.");
            end.meter = said->columns;
            continue;
        }
        if (tf::contains_ignoring_case(line, "acquisition bin size")) {
            end.before_bin_size = std::move(seen);
            end.bin_size = line;
            if (lines.next(line)) {
                if (is_title_line(line)) {
                    end.titles = line;
                    end.titles_place = lines.place();
                } else {
                    lines.put_back(std::move(line));
                }
            }
            return end;
        }
        seen.push_back(line);
    }
    std::size_t data_from = 0;
    while (data_from < seen.size() && !looks_like_data(seen[data_from])) ++data_from;
    for (std::size_t i = seen.size(); i > data_from; --i) lines.put_back(std::move(seen[i - 1]));
    seen.resize(data_from);
    end.before_bin_size = std::move(seen);
    return end;
}

// " C%lf\tA%lf", the letters in either case.
std::optional<std::pair<double, double>> hyp_wavelengths(std::string_view line) {
    if (line.empty() || tf::lower(line.front()) != 'c') return std::nullopt;
    line.remove_prefix(1);
    const auto c_wl = tf::take_number(line);
    if (!c_wl) return std::nullopt;
    while (!line.empty() && tf::is_c_space(line.front())) line.remove_prefix(1);
    if (line.empty() || tf::lower(line.front()) != 'a') return std::nullopt;
    line.remove_prefix(1);
    const auto a_wl = tf::take_number(line);
    if (!a_wl || !std::isfinite(*c_wl) || !std::isfinite(*a_wl)) return std::nullopt;
    return std::pair{*c_wl, *a_wl};
}

// "c%lf" or "a%lf" (either case): a column title's wavelength.
std::optional<double> title_wavelength(std::string_view title, char letter) {
    if (title.empty() || tf::lower(title.front()) != letter) return std::nullopt;
    title.remove_prefix(1);
    const auto wavelength = tf::take_number(title);
    if (!wavelength || !std::isfinite(*wavelength)) return std::nullopt;
    return wavelength;
}

// Positions 0..n-1 ordered by the wavelength they index; equal wavelengths
// keep file order.
std::vector<int> order_by_wavelength(const std::vector<double>& wavelengths) {
    std::vector<int> order(wavelengths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        return wavelengths[static_cast<std::size_t>(left)] < wavelengths[static_cast<std::size_t>(right)];
    });
    return order;
}

// The meter's temperature columns as the header announced them, checked
// against the title row when the file has one: columns taken from the wrong
// place would pass off a channel's value as a temperature.
void use_meter_columns(column_layout& layout, const header_end& end) {
    if (!end.meter) return;
    take_meter_columns(layout, *end.meter);
    if (!end.titles) return;
    tf::fields titles(*end.titles);
    titles.skip(1 + layout.values.size());
    for (const std::string_view expected : meter_temperature_titles(*end.meter)) {
        const auto title = titles.next();
        if (!title || *title != expected)
            throw failure(end.titles_place + ": the title row does not name the meter's temperature columns (" +
                          std::string(expected) + ") after the a and c columns, where the header announces them.");
    }
}

// The device file's internal temperature bins among the kept header lines
// (`lines` from the file's third line on, the device file's second): its bin
// count, then the bins, the first cut at spaces or tabs and the others at
// tabs, as the device file reads them. Empty when they cannot be read: the
// temperature test then has nothing to judge by.
std::vector<double> temperature_bins_in(const std::deque<std::string>& lines, bool hyp) {
    const std::size_t count_at = hyp ? 7 : 6;
    if (lines.size() <= count_at + 1) return {};
    std::string_view count_text = lines[count_at];
    const auto count = tf::take_integer(count_text, 10);
    if (!count || *count < 1 || *count > 1000) return {};
    std::vector<double> bins;
    std::string_view text = lines[count_at + 1];
    while (!text.empty() && tf::is_c_space(text.front())) text.remove_prefix(1);
    for (bool first = true; bins.size() < static_cast<std::size_t>(*count) && !text.empty(); first = false) {
        const auto end = first ? text.find_first_of(" \t") : text.find('\t');
        std::string_view token = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto bin = tf::take_number(token);
        if (!bin || !std::isfinite(*bin)) return {};
        bins.push_back(*bin);
    }
    if (bins.size() != static_cast<std::size_t>(*count)) return {};
    return bins;
}

// The column layout of every data set but a nine-channel one.
void set_c_then_a_columns(HYP_Data& d) {
    d.column_kinds.assign(d.c_wl.size(), 0);
    d.column_kinds.insert(d.column_kinds.end(), d.a_wl.size(), 1);
}

void commit_header(HYP_Data& d, instrument_header& header) {
    d.header_lines = std::move(header.lines);
    d.serial = header.serial;
    d.factory_temp = header.factory_temp;
}

}  // namespace

void HYP_Data::load_file(const std::string& path, bool as_water) {
    std::ifstream in;
    std::error_code ignored;
    // The system would see the path only up to a NUL, which names another
    // file; a directory opens on some systems but can never be read.
    if (path.find('\0') == std::string::npos && !std::filesystem::is_directory(path, ignored)) {
        in.open(path, std::ios::in | std::ios::binary);
    }
    if (!in.is_open()) throw failure(unable_to_open_text);

    std::string first_line, second_line;
    tf::read_line(in, first_line);
    tf::read_line(in, second_line);
    const file_kind file = kind_of(second_line);
    // Refused before anything changes: a wrong pick in "Load Water" must not
    // spoil the data set it was meant for.
    if (file == file_kind::other) throw failure(not_instrument_text);
    if (file == file_kind::processed && as_water) throw failure(processed_as_water_text);

    if (file == file_kind::water) {
        // The blank joins the data set; its kind and instrument header stay
        // for the writers of instrument-style and device files.
        if (!as_water) throw failure(water_as_data_text);
        helper->notice("This is a Brinmar Water file.\n");
        read_water_file(in, path, as_water);
        water_file = path;
        return;
    }
    if (file == file_kind::processed) {
        helper->notice("This is a Brinmar processed file.\n");
        read_processed_file(in, path, as_water);
        header_lines.assign(1, second_line);
        kind = processed_kind;
        is_processed = true;
    } else {
        const bool hyp = file == file_kind::hyp;
        helper->notice(hyp ? "This is an HYP file.\n" : "This is an FLT file.\n");
        if (hyp) {
            read_hyp_lines(in, path, as_water);
        } else {
            read_flt_lines(in, path, as_water);
        }
        header_lines.push_front(second_line);
        is_processed = false;
        kind = hyp ? hyp_kind : flt_kind;
    }

    if (!as_water) assign_ts_coefficients();
    (as_water ? water_file : data_file) = path;
    report(*this, "Finished loading " + path + ".", 1.0);
    if (as_water && !water_records.empty()) {
        const std::size_t n = water_records.front().a.size();
        water_a.assign(n, 0.0);
        water_c.assign(n, 0.0);
        for (const hyp_data& r : water_records) {
            for (std::size_t i = 0; i < n; ++i) {
                water_a[i] += r.a[i];
                water_c[i] += r.c[i];
            }
        }
        const auto count = static_cast<double>(water_records.size());
        for (std::size_t i = 0; i < n; ++i) {
            water_a[i] /= count;
            water_c[i] /= count;
        }
    }
    set_scat_ref(715);
}

void HYP_Data::load_file_in_batches(const std::string& path, std::size_t batch, const std::function<void()>& take) {
    const auto empty_batch = [this] {
        records.clear();
        corrected_records.clear();
        onboard_per_line.rows.clear();
        ctd_per_line.rows.clear();
        record_checks.clear();
    };
    std::string second_line;
    {
        std::ifstream in(path, std::ios::in | std::ios::binary);
        tf::read_line(in, second_line);
        tf::read_line(in, second_line);
    }
    const file_kind file = kind_of(second_line);
    if (file != file_kind::hyp && file != file_kind::flt) {
        load_file(path, false);
        take();
        empty_batch();
        return;
    }
    // The records are read last: what load_file does once they are in is
    // done before the first batch is handed over, and again at the end.
    bool header_given = false;
    batch_records_ = std::max<std::size_t>(batch, 1);
    batch_full_ = [&] {
        if (!header_given) {
            header_given = true;
            is_processed = false;
            kind = file == file_kind::hyp ? hyp_kind : flt_kind;
            assign_ts_coefficients();
            data_file = path;
            set_scat_ref(715);
        }
        take();
        empty_batch();
    };
    try {
        load_file(path, false);
    } catch (...) {
        batch_records_ = 0;
        batch_full_ = nullptr;
        throw;
    }
    batch_records_ = 0;
    batch_full_ = nullptr;
    take();
    empty_batch();
}

void HYP_Data::read_hyp_lines(std::istream& in, const std::string& path, bool as_water) {
    line_reader lines(in, 2, path);
    instrument_header header = read_instrument_header(lines, true);

    std::vector<double> file_c_wl, file_a_wl;
    std::string line;
    while (lines.next(line)) {
        const auto wavelengths = hyp_wavelengths(line);
        if (!wavelengths) {
            lines.put_back(std::move(line));
            break;
        }
        header.lines.push_back(line);
        file_c_wl.push_back(wavelengths->first);
        file_a_wl.push_back(wavelengths->second);
    }
    const std::size_t n = file_a_wl.size();
    if (n == 0) throw failure(not_instrument_text);
    if (n > max_record_channels)
        throw failure("The file lists " + std::to_string(n) + " wavelengths; a meter measures at most " +
                      std::to_string(max_record_channels) + ".");
    if (as_water && (n != a_wl.size() || n != c_wl.size())) throw failure(other_count_text);

    // Kept as an acquisition keeps them: the device file's lines, ending in
    // its two trailing lines. Files of the maker's software carry those
    // before the bin-size line; ours leave them out (the writers drop the
    // last two kept lines and write their own bin-size line and titles), so
    // they are kept empty then. The bin-size and title lines are not kept.
    header_end end = read_header_end(lines);
    for (std::string& kept : end.before_bin_size) header.lines.push_back(std::move(kept));
    for (std::size_t i = end.before_bin_size.size(); i < device_trailing_lines; ++i) header.lines.emplace_back();

    column_layout layout = c_then_a(n);
    use_meter_columns(layout, end);
    commit_header(*this, header);
    if (!as_water && end.start) start = end.start;
    num_wl = static_cast<int>(n);
    if (!as_water) {
        a_wl.insert(a_wl.end(), file_a_wl.begin(), file_a_wl.end());
        c_wl.insert(c_wl.end(), file_c_wl.begin(), file_c_wl.end());
        set_c_then_a_columns(*this);
        if (layout.meter) temp_bins = temperature_bins_in(header_lines, true);
    } else {
        water_records.clear();
    }
    read_records(*this, lines, layout, as_water, false, batch_records_, batch_full_);
}

void HYP_Data::read_flt_lines(std::istream& in, const std::string& path, bool as_water) {
    line_reader lines(in, 2, path);
    instrument_header header = read_instrument_header(lines, false);

    std::vector<char> kinds;
    std::vector<double> file_a_wl, file_c_wl;
    std::string line;
    while (kinds.size() < 2 * flt_channels && lines.next(line)) {
        const char letter = line.empty() ? '\0' : tf::lower(line.front());
        if (letter != 'a' && letter != 'c') {
            lines.put_back(std::move(line));
            break;
        }
        std::string_view after_letter = std::string_view(line).substr(1);
        const auto wavelength = tf::take_number(after_letter);
        if (!wavelength || !std::isfinite(*wavelength)) throw failure(not_instrument_text);
        kinds.push_back(letter == 'a' ? 1 : 0);
        (letter == 'a' ? file_a_wl : file_c_wl).push_back(*wavelength);
        header.lines.push_back(line);
    }
    if (file_a_wl.size() != flt_channels || file_c_wl.size() != flt_channels) throw failure(not_instrument_text);
    if (as_water && (a_wl.size() != flt_channels || c_wl.size() != flt_channels)) throw failure(other_count_text);

    // Every kept line is written back before the writer's own bin-size line,
    // so the bin-size and title lines are not kept.
    header_end end = read_header_end(lines);
    for (std::string& kept : end.before_bin_size) header.lines.push_back(std::move(kept));

    const std::vector<int> file_a_order = order_by_wavelength(file_a_wl);
    const std::vector<int> file_c_order = order_by_wavelength(file_c_wl);
    if (!as_water) {
        // The coefficients are chosen once the file is in; wavelengths they
        // cannot serve must refuse the file before anything of it is kept.
        HYP_Data probe;
        probe.kind = flt_kind;
        probe.a_wl = a_wl;
        probe.c_wl = c_wl;
        for (const int at : file_a_order) probe.a_wl.push_back(file_a_wl[static_cast<std::size_t>(at)]);
        for (const int at : file_c_order) probe.c_wl.push_back(file_c_wl[static_cast<std::size_t>(at)]);
        probe.tsc_table = tsc_table;
        probe.assign_ts_coefficients();
    }
    column_layout layout = instrument_columns(kinds, file_a_order, file_c_order);
    use_meter_columns(layout, end);
    commit_header(*this, header);
    if (!as_water && end.start) start = end.start;
    num_wl = static_cast<int>(flt_channels);
    if (!as_water) {
        for (const int at : file_a_order) a_wl.push_back(file_a_wl[static_cast<std::size_t>(at)]);
        for (const int at : file_c_order) c_wl.push_back(file_c_wl[static_cast<std::size_t>(at)]);
        a_order.assign(file_a_order.begin(), file_a_order.end());
        c_order.assign(file_c_order.begin(), file_c_order.end());
        column_kinds.assign(kinds.begin(), kinds.end());
        if (layout.meter) temp_bins = temperature_bins_in(header_lines, false);
    } else {
        water_records.clear();
    }
    // A water file's columns are sorted by its own wavelengths.
    read_records(*this, lines, layout, as_water, false, batch_records_, batch_full_);
}

void HYP_Data::read_processed_file(std::istream& in, const std::string& path, bool as_water) {
    line_reader lines(in, 2, path);
    std::string line;
    for (int number = 3; number <= 17; ++number) {
        if (!lines.next(line)) throw failure(lost_text);
        if (number == 7 && !as_water)
            if (const auto recorded = read_start_line(line)) start = recorded;
    }
    if (!lines.next(line)) throw failure(lost_text);
    std::string_view count_text = line;
    const auto count = tf::take_integer(count_text);
    if (!count || *count < 1) throw failure(lost_text);
    const auto n = static_cast<std::size_t>(*count);
    // Line 19 (the chlorophyll line), then the titles: on line 21 after an
    // empty line 20 in files of continuous-spectrum data, on line 20 otherwise.
    if (!lines.next(line) || !lines.next(line)) throw failure(lost_text);
    // Lines naming processing beyond the standard corrections, when present.
    while (line.starts_with(processing_prefix))
        if (!lines.next(line)) throw failure(lost_text);
    if (!first_field(line) && !lines.next(line)) throw failure(lost_text);

    tf::fields titles(line);
    auto title = titles.next();
    // Only continuous-spectrum files title the time column; every data line
    // starts with the time all the same.
    if (title && !title_wavelength(*title, 'c')) title = titles.next();
    std::vector<double> file_c_wl, file_a_wl;
    for (const char letter : {'c', 'a'}) {
        auto& wavelengths = letter == 'c' ? file_c_wl : file_a_wl;
        for (std::size_t i = 0; i < n; ++i) {
            const auto wavelength = title ? title_wavelength(*title, letter) : std::nullopt;
            if (!wavelength) throw failure(lost_text);
            wavelengths.push_back(*wavelength);
            title = titles.next();
        }
    }
    column_layout layout = c_then_a(n);
    layout.temp_field = layout.pres_field = no_field;
    // The CTD columns are found by their titles: a chlorophyll column alone
    // must not be taken for a temperature.
    for (std::size_t field = 1 + 2 * n; title; ++field, title = titles.next()) {
        if (*title == "temp") layout.temp_field = field;
        if (*title == "pres") layout.pres_field = field;
    }

    num_wl = static_cast<int>(n);
    if (!as_water) {
        c_wl.insert(c_wl.end(), file_c_wl.begin(), file_c_wl.end());
        a_wl.insert(a_wl.end(), file_a_wl.begin(), file_a_wl.end());
        set_c_then_a_columns(*this);
    } else {
        water_records.clear();
    }
    read_records(*this, lines, layout, as_water, true);
}

void HYP_Data::read_water_file(std::istream& in, const std::string& path, bool as_water) {
    if (!as_water) throw failure(water_as_data_text);
    water_records.clear();

    line_reader lines(in, 2, path);
    std::string line;
    lines.next_or_empty(line);  // when it was written

    // The value after a label, read whole: a prefix would take "2l.5" for 2.
    const auto value_after = [&lines, &line](const char* label, bool integer) -> std::optional<double> {
        const auto rest = tf::after_label(lines.next_or_empty(line), label);
        if (!rest) return std::nullopt;
        std::string_view text = *rest;
        while (!text.empty() && tf::is_c_space(text.back())) text.remove_suffix(1);
        std::optional<double> whole;
        if (integer) {
            std::string_view digits = text;
            const auto value = tf::take_integer(digits, 10);
            if (value && digits.empty() && !text.empty() && !tf::is_c_space(text.front()))
                whole = static_cast<double>(*value);
        } else {
            whole = tf::whole_number(text);
        }
        if (!whole) throw failure(not_a_number_text(lines.place(), text));
        return whole;
    };

    const auto file_serial = value_after("Serial Number: ", true);
    if (!file_serial || *file_serial != static_cast<double>(serial)) throw failure(other_device_text);

    const auto temperature = value_after("Water Calibration Temperature: ", false);

    std::optional<long> count;
    if (const auto value = value_after("Number of wavelengths: ", true)) count = static_cast<long>(*value);
    if (!count || *count < 0 || static_cast<std::size_t>(*count) != a_wl.size() || c_wl.size() != a_wl.size())
        throw failure(other_count_text);
    if (!temperature) throw failure(incomplete_water_text);
    const auto n = static_cast<std::size_t>(*count);

    lines.next_or_empty(line);  // the column titles
    column_layout layout = c_then_a(n);
    layout.temp_field = layout.pres_field = no_field;
    hyp_data blank;
    record_extras unused;
    if (parse_record(lines.next_or_empty(line), layout, blank, unused, lines) != line_content::record)
        throw failure(incomplete_water_text);
    blank.time = 0.0;

    water_temp = *temperature;
    water_loaded = true;
    water_a.assign(blank.a.begin(), blank.a.end());
    water_c.assign(blank.c.begin(), blank.c.end());
    water_records.push_back(std::move(blank));
}

}  // namespace brinmar
