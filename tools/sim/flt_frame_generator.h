#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "instrument/devfile.h"
#include "sim/flt_session_clock.h"
#include "sim/meter_clock.h"
#include "sim/meter_environment.h"
#include "sim/meter_generator.h"
#include "sim/noise_source.h"

namespace brinmar {

// A nine-channel meter: one 637-byte frame of ten records per chunk, sent
// once its tenth record has been taken; a and c from the sea water model at
// the device file's wavelengths plus noise, time words from the meter clock.
//
// Faults, per frame: a cut frame keeps between 10 and 634 of its bytes (the
// header up to the model byte survives, so the reader raises nothing) and is
// followed by 637 filler bytes, none 0x00 or 0xFF, whose place of the
// checksum never matches: the reader's positional read ends inside the
// filler, fails its checksum (dropped) and finds the next frame. A bad pad is
// 0x01, which the reader does not check (ok). A bad checksum is the true sum
// + 1, or + 2 where + 1 would end in 0xFF (dropped). Garbage is 1 to 64
// bytes, none 0x00 or 0xFF.
class flt_frame_generator : public meter_generator {
public:
    flt_frame_generator(const devfile& dev, const meter_settings& settings);

    meter_chunk next() override;
    int records_per_chunk() const override { return 10; }

private:
    devfile sent_;
    meter_settings settings_;
    meter_clock clock_;
    noise_source noise_;
    meter_environment environment_;
    flt_session_clock reader_clock_;  // advanced by the frames a reader decodes
    std::uint64_t next_frame_ = 0;
};

}  // namespace brinmar
