#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/serial_port_name.h"

namespace brinmar {

// Why a serial port would not open, in words a user can act on, and the
// facts of the running system that the words are made from.

// A process that has the device open.
struct port_holder {
    long pid = 0;
    std::string program;  // its command name, as the system keeps it (at most 15 characters)
};

// Who may open the device.
struct device_permissions {
    std::string owner, group;        // names; empty when the system could not tell
    unsigned mode = 0;               // permission bits, e.g. 0660
    bool listed_in_group = false;    // the user is a member of `group` in the group database
    bool login_has_group = false;    // the running program has that group (it does once the user logs in again)
};

// What a failed open learnt.
struct open_refusal {
    // The system's errno of the step that failed; 0 when the device opened
    // but refused the line settings.
    int error = 0;
    bool is_serial_line = true;  // false: the device opened, but is no terminal
    std::int32_t baud_rate = 0;
    device_permissions permissions;  // for a refused permission
    std::vector<port_holder> holders;  // for a port in use
    std::vector<std::string> ports;   // for a missing port: "/dev/ttyUSB0 (FT232R USB UART)"
    long own_pid = 0;                 // the running program's process
    std::string system_text;          // the system's own words, for an error none of the above
};

// port.open_failure_text() ("Could Not Open /dev/ttyUSB0"), then on a line
// of its own the reason:
// - permission refused, the group may read and write: "Permission denied:
//   you are not in the dialout group: sudo usermod -aG dialout $USER, then
//   log in again." (with the device's group); a user already listed in the
//   group is told to log out and in again; a device only its owner may open
//   says so, since no group would help;
// - in use: which program holds it ("The port is in use by minicom (process
//   1234).  Close it there, then start again.") when the system can tell,
//   this program itself, or "another program";
// - missing: "There is no such port." and the ports the computer has, or
//   that it reports none;
// - not a terminal, or a speed the port refuses: said so.
std::string open_failure_text(const serial_port_name& port, const open_refusal& refusal);

// The processes that hold `device`: the holder of a whole-file lock on it
// (from <proc_root>/locks, readable by every user) and every process whose
// open descriptors show it (<proc_root>/<pid>/fd; a user sees only his own
// processes, root all). Each process once, in the order found; empty where
// there is no /proc.
std::vector<port_holder> processes_holding(const std::string& device, const std::string& proc_root = "/proc");

// The device's owner, group and permission bits, and whether the user is in
// the group (in the group database, and in the running program's groups).
device_permissions permissions_of(const std::string& device);

}  // namespace brinmar
