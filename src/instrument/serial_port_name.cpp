/*
 * Turns the text a user gives for a port into a COM number or a device path, and derives from that
 * the device the system opens and the first line of a failed-open message.
 */
#include "instrument/serial_port_name.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace brinmar {

serial_port_name serial_port_name::parse(const std::string& text) {
    // The size limit of nine digits keeps std::stoi within int; an empty text, a longer digit
    // string or any non-digit makes a path, so "007" gives number 7 and "3a" stays a path.
    const bool digits = !text.empty() && text.size() < 10 &&
                        std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch); });
    return digits ? from_number(std::stoi(text)) : from_path(text);
}

std::string serial_port_name::device() const {
    if (!path.empty()) return path;
#ifdef _WIN32
    // Ports from 10 on are only reachable through the device namespace.
    return (number < 10 ? "COM" : "\\\\.\\COM") + std::to_string(number);
#else
    // ttyS devices count from zero, so COM1 maps to /dev/ttyS0 and COM3 to /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
}

std::string serial_port_name::open_failure_text() const {
    if (!path.empty()) return "Could Not Open " + path;
    char text[48];
    // "%1d" sets only a minimum width of one, so every number prints in full, e.g. "COM12".
    std::snprintf(text, sizeof text, "Could Not Open COM%1d", number);
    return text;
}

}  // namespace brinmar
