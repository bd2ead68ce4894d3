// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every bench program's command line has: an answer to --help, and a
// folder of the run's own for what it writes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace brinmar::bench {

// Whether the command line asks for help (-h or --help); the usage has then
// been printed, and the program ends with status 0 before doing anything.
inline bool answered_help(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// A new, empty folder under the system's temporary folder, named after the
// bench and unique to this run: two runs at once never share or wipe one.
inline std::filesystem::path fresh_temporary_folder(const std::string& bench) {
    std::string pattern = (std::filesystem::temp_directory_path() / (bench + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// Removes a folder when it goes out of scope, unless it is to be kept.
class removed_at_exit {
public:
    removed_at_exit(std::filesystem::path folder, bool keep) : folder_(std::move(folder)), keep_(keep) {}
    ~removed_at_exit() {
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(folder_, ignored);
    }
    removed_at_exit(const removed_at_exit&) = delete;
    removed_at_exit& operator=(const removed_at_exit&) = delete;

private:
    std::filesystem::path folder_;
    bool keep_;
};

}  // namespace brinmar::bench
