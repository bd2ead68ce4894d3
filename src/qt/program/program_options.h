#pragma once

#include <optional>
#include <string>

namespace brinmar::qt {

// What the command line may set before the main window shows: a device file
// and a port that replace the stored ones (the demo uses them to wire the
// program to a simulated meter).
struct program_options {
    std::optional<std::string> devfile;
    std::optional<std::string> port;  // a port number or a device path
};

}  // namespace brinmar::qt
