#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "app/schedule.h"
#include "data/data_set.h"
#include "instrument/parent_reader.h"
#include "ui/clock.h"

namespace brinmar {

// One scheduled save, run by the acquisition tick when schedule_due answers
// true: writes the sample, then releases it so that only the next sample is
// held in memory.
//  1. The raw capture: reader.save_raw to the raw schedule_file_name in the
//     schedule's folder box, for data.kind and `serial` (the device file's),
//     at the local time the clock then shows: every byte received since the
//     start or since the previous release.
//  2. The processed file: data.write_processed to the processed name, made
//     with its own reading of the clock, without CTD columns or Chl a.
//  3. release_acquired_data.
// Each file is written as save_file writes (complete or not at all, an
// earlier file of its name whole when the disk is full), never over the
// continuous file or the spool. A failure of either writer propagates and
// the release does not happen:
// the sample stays in memory and the next save writes it again, with what
// has arrived since.
void scheduled_save(parent_reader& reader, HYP_Data& data, const TF_Schedule& schedule, std::int32_t serial,
                    const ui::clock& clock);

// Lets go of what has been saved: the reader's release_decoded (decoded
// records, packets and handed-out bytes; the unfinished record is kept, so
// nothing is lost or repeated), and the data set's records and corrected
// records. A continuous-save file stays open, and its count restarts at 0
// so that the next append writes exactly the records decoded after the
// release.
void release_acquired_data(parent_reader& reader, HYP_Data& data);

}  // namespace brinmar
