#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include "instrument/parent_reader.h"
#include "ui/clock.h"

namespace brinmar::qt {

// What the command line may set before the main window shows: a device file
// and a port that replace the stored ones (the demo uses them to wire the
// program to a simulated meter).
//
// A benchmark or test may also hand in the clock and the serial link the
// acquisition uses instead of the machine's; both must outlive the program.
// One that steps the acquisition tick by tick on an injected clock turns the
// data path's own thread off, so that each tick reads the link itself.
struct program_options {
    std::optional<std::string> devfile;
    std::optional<std::string> port;  // a port number or a device path
    const ui::clock* clock = nullptr;   // null: the machine's clock
    serial_link_factory make_link = {};  // empty: the real serial port
    bool data_path_thread = true;
};

}  // namespace brinmar::qt
