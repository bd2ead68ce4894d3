/*
 * Checks the settings against the device file's model and builds the matching generator, so an
 * impossible combination fails before any byte is produced.
 */
#include "sim/meter_generator.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "instrument/failure.h"
#include "sim/flt_frame_generator.h"
#include "sim/hyp_record_generator.h"

namespace brinmar {

std::unique_ptr<meter_generator> make_meter_generator(const devfile& dev, const meter_settings& settings) {
    // Written as a negated range so that a NaN rate, for which both comparisons are false, is
    // refused too.
    if (!(settings.rate >= 0.001 && settings.rate <= 100000))
        throw failure("The rate must be between 0.001 and 100000 records per second.");
    // Model 1 is the nine-channel meter; any other model goes on to the continuous-spectrum
    // checks.
    if (dev.model == 1) {
        if (settings.faults.wrong_channels)
            throw failure(
                "--wrong-channels applies to the continuous-spectrum meter only: a nine-channel meter always sends "
                "nine channels per tube.");
        return std::make_unique<flt_frame_generator>(dev, settings);
    }
    if (dev.a_wl.size() > 255)
        throw failure("The device file lists " + std::to_string(dev.a_wl.size()) +
                      " channels; a continuous-spectrum record holds at most 255.");
    // The wrong-channels fault sends one channel fewer than the device file lists, so a single
    // channel would leave none.
    if (settings.faults.wrong_channels && dev.a_wl.size() < 2)
        throw failure("--wrong-channels needs a device file with at least two channels.");
    return std::make_unique<hyp_record_generator>(dev, settings);
}

}  // namespace brinmar
