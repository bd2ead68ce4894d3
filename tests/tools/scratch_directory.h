/*
 * Gives each test its own directory under the system temp directory and a helper that reads a
 * whole file as bytes. The directory's name is built from the current test's suite name, test name
 * and process id. It is emptied when the object is built and removed when it is destroyed. It must
 * be constructed while a test is running, because the name comes from the current test's info.
 */
#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace brinmar::testing {

// An empty directory of the running test's own, removed afterwards.
class scratch_directory {
public:
    scratch_directory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("brinmar_sim_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
                 std::to_string(::getpid()));
        // Clears whatever an earlier run with the same name left behind, so each test starts with
        // an empty directory.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~scratch_directory() {
        std::error_code ignored;
        // The error_code overload reports failures through `ignored` instead of throwing, so a
        // failed removal cannot throw out of the destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }

private:
    std::filesystem::path root_;
};

// A file's bytes; empty when it cannot be read.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace brinmar::testing
