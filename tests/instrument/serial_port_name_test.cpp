#include "instrument/serial_port_name.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

namespace brinmar {
namespace {

TEST(SerialPortName, NumbersAndPaths) {
    struct {
        const char* typed;
        const char* device;
        const char* failure;
    } cases[] = {
        {"1", "/dev/ttyS0", "Could Not Open COM1"},
        {"9", "/dev/ttyS8", "Could Not Open COM9"},
        {"12", "/dev/ttyS11", "Could Not Open COM12"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "Could Not Open /dev/ttyUSB0"},
        {"/dev/pts/3", "/dev/pts/3", "Could Not Open /dev/pts/3"},
        {"COM3", "COM3", "Could Not Open COM3"},  // a name, not a number, is taken as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto port = serial_port_name::parse(c.typed);
        EXPECT_EQ(port.device(), c.device);
        EXPECT_EQ(port.open_failure_text(), c.failure);
    }
}

}  // namespace
}  // namespace brinmar
