#include "app/scheduled_save.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "app/schedule_file_name.h"

namespace brinmar {

namespace {

std::string file_name(const TF_Schedule& schedule, const HYP_Data& data, std::int32_t serial,
                      const ui::clock& clock, schedule_file_kind kind) {
    return schedule_file_name(schedule.E_Folder, data.kind, serial, clock.now(), kind);
}

}  // namespace

void scheduled_save(parent_reader& reader, HYP_Data& data, const TF_Schedule& schedule, std::int32_t serial,
                    const ui::clock& clock) {
    reader.save_raw(file_name(schedule, data, serial, clock, schedule_file_kind::raw));
    data.write_processed(file_name(schedule, data, serial, clock, schedule_file_kind::processed), false, false);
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
