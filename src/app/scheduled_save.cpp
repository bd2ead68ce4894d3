#include "app/scheduled_save.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "app/schedule_file_name.h"
#include "data/save_file.h"

namespace brinmar {

namespace {

std::string file_name(const TF_Schedule& schedule, const HYP_Data& data, std::int32_t serial,
                      const ui::clock& clock, schedule_file_kind kind) {
    return schedule_file_name(schedule.E_Folder, data.kind, serial, clock.now(), kind);
}

}  // namespace

void scheduled_save(parent_reader& reader, HYP_Data& data, const TF_Schedule& schedule, std::int32_t serial,
                    const ui::clock& clock) {
    // Never over the file continuous saving appends to (the data set's data
    // file during an acquisition) nor over the spool of the bytes received.
    const std::vector<std::string> in_use{data.data_file, reader.rx_bytes.file_path()};
    save_file(data, file_name(schedule, data, serial, clock, schedule_file_kind::raw), in_use,
              [&reader](const std::string& path) { reader.save_raw(path); });
    save_file(data, file_name(schedule, data, serial, clock, schedule_file_kind::processed), in_use,
              [&data](const std::string& path) { data.write_processed(path, false, false); });
    release_acquired_data(reader, data);
}

void release_acquired_data(parent_reader& reader, HYP_Data& data) {
    reader.release_decoded();
    data.records.clear();
    data.record_checks.clear();
    data.corrected_records.clear();
    // append_cont_saving writes from this count on; left at the records
    // written before the release, an append that finds as many new records
    // or more would skip the first of them.
    data.cont_saved_count = 0;
}

}  // namespace brinmar
