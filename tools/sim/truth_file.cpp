/*
 * Writes the truth file: one comment line on the meter and the columns, then one text line per
 * record, flushed batch by batch so the file keeps up with what is sent.
 */
#include "sim/truth_file.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>

#include "instrument/failure.h"

namespace brinmar {

namespace {

void append_number(std::string& line, double value) {
    char text[32];
    // With no format given, to_chars writes the shortest text that reads back to the same double,
    // independent of the locale; 32 characters exceed the longest such form.
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.push_back(' ');
    line.append(text, result.ptr);
}

std::string number_text(double value) {
    std::string text;
    append_number(text, value);
    // Drops the leading space that append_number puts before every number.
    return text.substr(1);
}

}  // namespace

truth_file::truth_file(const std::string& path, const std::string& comment) : path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) throw failure("Cannot create the truth file " + path + ".");
    out_ << "# " << comment << '\n' << std::flush;
    if (!out_) throw failure("Cannot write the truth file " + path + ".");
}

void truth_file::write(const std::vector<truth_record>& records) {
    for (const truth_record& record : records) out_ << truth_line(record) << '\n';
    // Flushing after each batch puts a record's truth on disk before its bytes go out; the
    // stream's failure state persists, so this one check also catches a failed insertion above.
    out_.flush();
    if (!out_) throw failure("Cannot write the truth file " + path_ + ".");
}

std::string truth_line(const truth_record& record) {
    // Example: seq 3, fate ok, time 750 and one channel with a 0.5 and c 1.2 gives "3 ok 750 0.5
    // 1.2".
    std::string line = std::to_string(record.seq);
    line.push_back(' ');
    line.append(fate_name(record.fate));
    append_number(line, record.time_ms);
    for (double a : record.a) append_number(line, a);
    for (double c : record.c) append_number(line, c);
    return line;
}

std::string truth_comment(const devfile& dev, const meter_settings& settings) {
    const bool flt = dev.model == 1;
    // The a_wl count stands for the c columns too.
    const std::string n = std::to_string(dev.a_wl.size());
    std::string text = "brinmar-sim truth: model ";
    text += flt ? "FLT" : "HYP";
    text += ", " + n + " channels, device file serial " + std::to_string(dev.serial);
    if (settings.faults.wrong_serial) text += " (the meter sends another)";
    text += ", seed " + std::to_string(settings.seed) + ", " + number_text(settings.rate) + " records/s";
    text += "; columns: seq fate time_ms, then " + n + " a and " + n +
            " c in 1/m in the device file's a_wl and c_wl order";
    // make_meter_generator allows this fault only for a continuous-spectrum device file with at
    // least two channels, so the count stays at one or more.
    if (settings.faults.wrong_channels) text += " (" + std::to_string(dev.a_wl.size() - 1) + " each: the meter sends one too few)";
    text += flt ? "; time_ms of ok records counts from the first record a reader decodes"
                : "; time_ms is the meter's time stamp";
    text += "; fate ok = decoded, dropped = rejected for its checksum, lost = rejected otherwise; both count in lost_count";
    return text;
}

}  // namespace brinmar
