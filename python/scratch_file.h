// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "instrument/failure.h"

namespace brinmar::python {

// A file of its own in the system's temporary folder, named with `suffix`,
// for a writer of the core to write and the module to read back; removed
// when done with. Throws the writers' open failure when none can be made.
class scratch_file {
public:
    explicit scratch_file(const std::string& suffix) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("brinmar-XXXXXX" + suffix)).string();
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) throw failure("Unable to open file for saving.  Is this file opened in another program?");
        ::close(fd);
        path_ = pattern;
    }
    ~scratch_file() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace brinmar::python
