#include "app/ctd_column_chooser.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "data/ctd_data.h"
#include "data/text_fields.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

// One read of fgets with a buffer of max_chars + 1 on a file opened in text
// mode: up to max_chars characters, ending after a line end, which is not
// kept. CR LF is one line end, as the text mode of the platform the files
// come from reads it. False when nothing was left to read.
bool read_piece(std::istream& in, std::string& piece, std::size_t max_chars) {
    piece.clear();
    std::size_t taken = 0;
    while (taken < max_chars) {
        int ch = in.get();
        if (ch == std::char_traits<char>::eof()) break;
        if (ch == '\r' && in.peek() == '\n') ch = in.get();
        ++taken;
        if (ch == '\n') return true;
        piece.push_back(static_cast<char>(ch));
    }
    return taken > 0;
}

// The decimal number of an edit as an unsigned conversion reads it, 0 (no
// column) unless the edit holds that number alone, blanks around it aside: a
// prefix read would take "3x" for column 3. A negative number wraps round to
// a very large value; magnitudes are capped first so that no entry, however
// long, wraps round to a small column.
unsigned column_number(std::string_view text) {
    while (!text.empty() && text_fields::is_c_space(text.back())) text.remove_suffix(1);
    constexpr std::uint64_t unsigned_max = std::numeric_limits<unsigned>::max();
    std::size_t at = 0;
    while (at < text.size() && text_fields::is_c_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::uint64_t magnitude = 0;
    const std::size_t digits_from = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (magnitude > unsigned_max) magnitude = unsigned_max + 1;
    }
    if (at == digits_from || at != text.size()) return 0;
    if (!negative) return static_cast<unsigned>(magnitude > unsigned_max ? unsigned_max : magnitude);
    constexpr std::uint64_t wrap_limit = (unsigned_max + 1) / 2;
    if (magnitude > wrap_limit) magnitude = wrap_limit;
    return static_cast<unsigned>((unsigned_max + 1 - magnitude) & unsigned_max);
}

}  // namespace

TF_LoadCTD::TF_LoadCTD(reg& settings, ui::settings_store& store, ui::message_boxes& boxes)
    : settings_(settings), store_(store), boxes_(boxes) {}

void TF_LoadCTD::FormShow() {
    begin_showing();
    RichEdit1.clear();
    E_timecol = std::to_string(settings_.ctd_time);
    E_prescol = std::to_string(settings_.ctd_pres);
    E_tempcol = std::to_string(settings_.ctd_temp);
    E_salncol = std::to_string(settings_.ctd_saln);
    PD_TimeUnit.ItemIndex = settings_.ctd_time_unit == 1 ? 1 : 0;

    std::ifstream in(file_name, std::ios::binary);
    if (!in) throw failure("Unable to open file.");
    std::string piece;
    lines_from_file_ = 0;
    for (std::size_t i = 0; i < preview_lines; ++i) {
        if (read_piece(in, piece, preview_line_chars))
            ++lines_from_file_;
        else
            piece.clear();
        RichEdit1.push_back(piece);
    }
}

void TF_LoadCTD::B_OKClick() {
    time_col = column_number(E_timecol);
    pres_col = column_number(E_prescol);
    temp_col = column_number(E_tempcol);
    saln_col = column_number(E_salncol);

    // The 99th line, far enough into the file to be past any header; a file
    // that ends before it has its last line counted, since counting the
    // padding would leave only column 1 for every short cast.
    std::size_t counted_line = preview_lines - 2;
    if (lines_from_file_ > 0 && lines_from_file_ <= counted_line) counted_line = lines_from_file_ - 1;
    const unsigned n = column_count(counted_line < RichEdit1.size() ? std::string_view(RichEdit1[counted_line])
                                                                     : std::string_view());

    const char* invalid = nullptr;
    const auto check = [&](unsigned column, const char* name) {
        if (column == 0 || column > n) invalid = name;
    };
    check(temp_col, "Temperature");
    check(pres_col, "Pressure");
    check(saln_col, "Salinity");
    check(time_col, "Time");
    if (invalid) {
        // A comma-separated file is one column to us: saying so, and what
        // to do, helps where "only 1 columns" would puzzle.
        if (n == 1 && counted_line < RichEdit1.size())
            if (const auto refusal = CTD_Data::separator_refusal(
                    file_name + ", line " + std::to_string(counted_line + 1), RichEdit1[counted_line])) {
                boxes_.show(*refusal, "", ui::button::ok);
                return;
            }
        boxes_.show(std::string("The ") + invalid + " column has an invalid value.  I find only " +
                        std::to_string(n) + " columns.",
                    "", ui::button::ok);
        return;
    }

    // Valid columns are at most the number of fields of one line, so they
    // fit the settings' integers.
    settings_.ctd_time = static_cast<std::int32_t>(time_col);
    settings_.ctd_temp = static_cast<std::int32_t>(temp_col);
    settings_.ctd_pres = static_cast<std::int32_t>(pres_col);
    settings_.ctd_saln = static_cast<std::int32_t>(saln_col);
    settings_.ctd_time_unit = PD_TimeUnit.ItemIndex == 1 ? 1 : 0;
    settings_.save(store_);
    close_with(mr_ok);
}

void TF_LoadCTD::B_CancelClick() { close_with(mr_cancel); }

unsigned TF_LoadCTD::column_count(std::string_view line) {
    text_fields::fields fields(line);
    unsigned count = 0;
    while (fields.next()) ++count;
    return count == 0 ? 1 : count;
}

}  // namespace brinmar
