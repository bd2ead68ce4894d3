// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "instrument/failure.h"

namespace brinmar::python {

// Where a scratch file is made: the system's temporary folder, or for a
// small one the memory file system where there is one (a file of the
// NetCDF library on a disk's file system costs twice the time, mostly the
// file system's).
enum class scratch_place { temporary_folder, memory_if_any };

// A file of its own, named with `suffix`, for a writer of the core to write
// and the module to read back; removed when done with. Throws the writers'
// open failure when none can be made.
class scratch_file {
public:
    explicit scratch_file(const std::string& suffix, scratch_place place = scratch_place::temporary_folder) {
        if (place == scratch_place::memory_if_any && make(std::filesystem::path("/dev/shm"), suffix)) return;
        if (!make(std::filesystem::temp_directory_path(), suffix))
            throw failure("Unable to open file for saving.  Is this file opened in another program?");
    }
    ~scratch_file() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    const std::string& path() const { return path_; }

private:
    bool make(const std::filesystem::path& folder, const std::string& suffix) {
        std::string pattern = (folder / ("brinmar-XXXXXX" + suffix)).string();
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) return false;
        ::close(fd);
        path_ = pattern;
        return true;
    }

    std::string path_;
};

}  // namespace brinmar::python
