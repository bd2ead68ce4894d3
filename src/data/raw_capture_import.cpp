#include "data/raw_capture_import.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "data/text_file.h"
#include "instrument/failure.h"
#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"

namespace brinmar {

namespace {

std::unique_ptr<parent_reader> capture_reader(const std::string& devfile_path) {
    std::unique_ptr<parent_reader> reader;
    switch (device_file_model(devfile_path)) {
        case 1:
            reader = std::make_unique<hyp_reader>();
            break;
        case 0:
            reader = std::make_unique<flt_reader>();
            break;
        default:
            throw failure("Invalid device file");
    }
    reader->load_devfile(devfile_path);
    // The capture is a file already: the reader need not keep its bytes.
    reader->rx_bytes.keep_count_only();
    return reader;
}

// Feeds the capture to the reader in chunks of 4096, as during acquisition,
// calling after_chunk after each.
void feed_capture(parent_reader& reader, const std::string& capture_path, const import_progress& progress,
                  const std::function<void()>& after_chunk) {
    // A capture that cannot be opened reads as empty and ends as one that
    // decodes nothing.
    std::ifstream in(capture_path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : std::streamoff{-1};
    // A pipe has no end to seek to: it is read until it ends, its size unknown.
    const bool sized = end >= 0;
    const std::size_t size = sized ? static_cast<std::size_t>(end) : std::size_t{0};
    if (sized) in.seekg(0, std::ios::beg);
    else in.clear();
    constexpr std::size_t chunk = 4096;
    std::vector<std::uint8_t> buffer(chunk);
    std::size_t done = 0;
    while (in && (!sized || done < size)) {
        in.read(reinterpret_cast<char*>(buffer.data()),
                static_cast<std::streamsize>(sized ? std::min(chunk, size - done) : chunk));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        reader.feed(buffer.data(), got);
        done += got;
        if (after_chunk) after_chunk();
        if (progress) progress(done, size);
    }
    // Nothing follows the capture's last record: it is decoded now, or
    // counted as lost when it was cut short.
    reader.finish_input();
}

const char* nothing_decoded_text = "Unable to read binary file.  Do you have the right devfile specified?";

// The meter's external temperature is the onboard temperature, as in a data
// file that carries it; only when every record has one, so that the onboard
// source never corrects with a temperature that was not measured.
// The CTD rows are left to the merge, which gives each record its own.
void take_onboard_temperatures(HYP_Data& data) {
    data.onboard_per_line.rows.clear();
    data.onboard_temperatures = false;
    if (data.kind == HYP_Data::flt_kind || data.record_checks.size() != data.records.size()) return;
    for (const decoder_check& check : data.record_checks)
        if (!std::isfinite(check.external_temp)) return;
    for (const decoder_check& check : data.record_checks) {
        data.onboard_per_line.rows.push_back({0.0, 0.0, 0.0, static_cast<double>(check.external_temp)});
    }
    data.onboard_temperatures = true;
}

}  // namespace

// Everything but the records: as if they had just been acquired.
void take_device_file(HYP_Data& data, const devfile& dev) {
    data.kind = dev.model == 1 ? HYP_Data::flt_kind : HYP_Data::hyp_kind;
    data.a_wl.assign(dev.a_wl.begin(), dev.a_wl.end());
    data.c_wl.assign(dev.c_wl.begin(), dev.c_wl.end());
    // The import keeps the device file's lines and channel order as an
    // acquisition does, so the writers can write complete files from it.
    data.header_lines.assign(dev.lines.begin(), dev.lines.end());
    data.a_order.assign(dev.a_order.begin(), dev.a_order.end());
    data.c_order.assign(dev.c_order.begin(), dev.c_order.end());
    data.column_kinds.assign(dev.column_kinds.begin(), dev.column_kinds.end());
    data.num_wl = static_cast<int>(dev.a_wl.size());
    data.serial = dev.serial;
    data.factory_temp = dev.factory_temp;
    data.temp_bins = dev.temp_bins;
    data.temp_source = data.saln_source = 1;
    data.assign_ts_coefficients();
    data.set_scat_ref(715);
    data.do_water = data.do_temp = data.do_saln = data.do_scat = false;
    data.ctd_merged = false;
}

bool is_raw_capture(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::vector<char> start(std::size_t{1} << 16);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    static constexpr char registration[] = {'\xFF', '\x00', '\xFF'};
    return std::search(start.begin(), start.end(), std::begin(registration), std::end(registration)) != start.end();
}

namespace {

std::unique_ptr<parent_reader> decode_with_counts(const std::string& devfile_path, const std::string& capture_path,
                                                  const import_progress& progress, record_counts* counts) {
    auto reader = capture_reader(devfile_path);
    if (counts) reader->packets.hand_counts_to(record_counts_collector(*counts, reader->dev));
    feed_capture(*reader, capture_path, progress, {});
    // The store is the caller's and may not outlive the reader.
    reader->packets.hand_counts_to({});
    if (reader->records.empty()) throw failure(nothing_decoded_text);
    return reader;
}

}  // namespace

std::unique_ptr<parent_reader> decode_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  const import_progress& progress) {
    return decode_with_counts(devfile_path, capture_path, progress, nullptr);
}

std::unique_ptr<parent_reader> decode_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  const std::function<void(const parent_reader&)>& after_chunk) {
    auto reader = capture_reader(devfile_path);
    // Every record takes at least a byte of the capture; a capture of
    // unknown size gets room for as many records as an acquisition.
    std::error_code unknown;
    const std::uintmax_t bytes = std::filesystem::file_size(capture_path, unknown);
    reader->records.keep_blocks_in_place(std::max<std::size_t>(unknown ? 0 : bytes, std::size_t{1} << 25));
    feed_capture(*reader, capture_path, {}, [&] { after_chunk(*reader); });
    if (reader->records.empty()) throw failure(nothing_decoded_text);
    return reader;
}

std::unique_ptr<parent_reader> import_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  HYP_Data& data, const import_progress& progress,
                                                  record_counts* counts) {
    // Decoded into a store of their own: `counts` is left as it was when
    // nothing decodes, as `data` is.
    record_counts decoded_counts;
    auto reader = decode_with_counts(devfile_path, capture_path, progress, counts ? &decoded_counts : nullptr);
    if (counts) *counts = std::move(decoded_counts);
    data.records.assign(reader->records.begin(), reader->records.end());
    data.record_checks.clear();
    for (std::size_t i = 0; i < reader->records.size(); ++i) data.record_checks.push_back(reader->records.check(i));
    take_device_file(data, reader->dev);
    take_onboard_temperatures(data);
    return reader;
}

streamed_capture decode_raw_capture_to_text(const std::string& devfile_path, const std::string& capture_path,
                                            const std::string& text_path, HYP_Data& data,
                                            const import_progress& progress) {
    streamed_capture result;
    result.reader = capture_reader(devfile_path);
    parent_reader& reader = *result.reader;
    bool started = false;
    const auto write_decoded = [&] {
        if (reader.records.empty()) return;
        if (!started) {
            take_device_file(data, reader.dev);
            // Refuses a layout it cannot write before the file exists.
            text_file::columns(data, true);
            data.start_cont_saving(text_path);
            started = true;
        }
        data.records.assign(reader.records.begin(), reader.records.end());
        data.record_checks.clear();
        for (std::size_t i = 0; i < reader.records.size(); ++i) data.record_checks.push_back(reader.records.check(i));
        data.cont_saved_count = 0;
        data.append_cont_saving();
        result.records += data.records.size();
        data.records.clear();
        data.record_checks.clear();
        // Not a release: the decoder's state, the nine-channel time base
        // among it, goes on as if nothing had been taken.
        reader.records.clear();
    };
    // A few thousand records at a time: the file grows, memory does not.
    constexpr std::size_t batch_records = 4096;
    feed_capture(reader, capture_path, progress, [&] {
        if (reader.records.size() >= batch_records) write_decoded();
    });
    write_decoded();
    if (!started) throw failure(nothing_decoded_text);
    text_file::finish_saving(data.cont_stream, text_path, data);
    return result;
}

}  // namespace brinmar
