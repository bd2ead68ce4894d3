#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar {

// A serial port as the user names it: a COM number (1, 2, ...) or, on Linux,
// a device path such as /dev/ttyUSB0 or a pseudo-terminal.
struct serial_port_name {
    int number = 0;    // used when path is empty
    std::string path;

    static serial_port_name from_number(int n) { return {n, {}}; }
    static serial_port_name from_path(std::string p) { return {0, std::move(p)}; }
    // Digits only give a number; anything else is a path.
    static serial_port_name parse(const std::string& text);

    // The device the system opens: "COM9", "\\.\COM10" on Windows;
    // /dev/ttyS<N-1> for a number on Linux; the path as given otherwise.
    std::string device() const;
    // "Could Not Open COM12" or "Could Not Open /dev/ttyUSB0".
    std::string open_failure_text() const;

    bool operator==(const serial_port_name&) const = default;
};

}  // namespace brinmar
