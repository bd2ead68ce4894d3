#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "data/data_set.h"
#include "data/record_counts.h"
#include "instrument/parent_reader.h"

namespace brinmar {

// Reports how far an import has got, in bytes of the capture.
using import_progress = std::function<void(std::size_t bytes_done, std::size_t bytes_total)>;

// Decodes a raw capture (the bytes a meter sent, as saved) with a device file
// and puts the records into `data`, as if they had just been acquired: the
// device file's wavelengths, lines, channel order, serial and calibration
// temperature come along; both sources constant and every correction off.
// The decoder's checks go to record_checks; when every record has the
// meter's external temperature (the continuous-spectrum meter), that is each
// record's onboard temperature (onboard_per_line, onboard_temperatures), as
// a data file with the meter's temperature columns gives it.
// The bytes go to the reader in chunks of 4096, as during acquisition; the
// end of the capture is the end of the input, so its last record is decoded
// when complete and counted in lost_count when cut short.
//
// Returns the reader, which keeps the decoding counters. Throws
// brinmar::failure: "Invalid device file" when the device file names neither
// model; the device file's own texts; the nine-channel decoder's texts;
// "Unable to read binary file.  Do you have the right devfile specified?"
// when nothing decodes. `data` is changed only when records decode.
// With `counts`, it also receives the raw counts of every record, one row
// per record of `data` (record_counts, which says what they cost).
std::unique_ptr<parent_reader> import_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  HYP_Data& data, const import_progress& progress = {},
                                                  record_counts* counts = nullptr);

// Whether `path` looks like a raw capture: the meter's registration bytes
// (FF 00 FF, shared by both models' patterns) within its first 64 KiB, the
// length of many records. Text files never hold a zero byte; a NetCDF file
// may hold anything, so ask is_netcdf_file first. False for what cannot be
// read.
bool is_raw_capture(const std::string& path);

// The decoding alone: the reader after the whole capture went through it,
// its records (with their decoder checks) and counters in it, the device file
// in reader->dev. Throws as import_raw_capture does.
std::unique_ptr<parent_reader> decode_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  const import_progress& progress = {});

// The same, calling after_chunk with the reader after each chunk of the
// capture went through it. Meanwhile another thread may read the records
// the store has published (records.size()): their blocks stay in place.
std::unique_ptr<parent_reader> decode_raw_capture(const std::string& devfile_path, const std::string& capture_path,
                                                  const std::function<void(const parent_reader&)>& after_chunk);

// What import_raw_capture gives `data` besides the records: the device file's
// wavelengths, lines, channel order, serial and calibration temperature, both
// sources constant and every correction off.
void take_device_file(HYP_Data& data, const devfile& dev);

// What decode_raw_capture_to_text did: the reader, which keeps the decoding
// counters, and how many records it wrote.
struct streamed_capture {
    std::unique_ptr<parent_reader> reader;
    std::size_t records = 0;
};

// The file import_raw_capture followed by write_raw_text would write, byte
// for byte, written as the capture decodes: memory stays the same however
// long the capture; with data.write_meter_temperatures, that file with the
// meter's temperature columns. `data` ends with the device file's header and
// no records.
// Throws what import_raw_capture throws (then no file is created) and what
// the writers throw.
streamed_capture decode_raw_capture_to_text(const std::string& devfile_path, const std::string& capture_path,
                                            const std::string& text_path, HYP_Data& data,
                                            const import_progress& progress = {});

}  // namespace brinmar
