/*
 * Test helpers for data set tests. The reports struct and reporting_helper record every notice and
 * progress message a HYP_Data sends, so a test can check them. failure_text runs a call and
 * returns the text of the failure it throws. The file_test fixture gives each test its own
 * temporary directory, which is removed after the test.
 */
#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "data/data_set.h"
#include "data/gen_helper.h"
#include "instrument/failure.h"

namespace brinmar::testing {

// What a data set reported, kept by the test that made it.
struct reports {
    std::vector<std::string> notices;
    std::vector<std::string> progress;
    std::vector<double> fractions;  // one per progress text; -1 where none came with it
};

class reporting_helper : public GenHelper {
public:
    explicit reporting_helper(reports& to) : to_(to) {}
    void notice(const std::string& text) override { to_.notices.push_back(text); }
    // Progress that has no fraction is stored as -1, so progress and fractions stay the same
    // length and their entries line up.
    void progress(const std::string& text) override { progress_fraction(text, -1.0); }
    void progress_fraction(const std::string& text, double fraction) override {
        to_.progress.push_back(text);
        to_.fractions.push_back(fraction);
    }

private:
    reports& to_;
};

inline std::unique_ptr<HYP_Data> reporting_data_set(reports& to) {
    return std::make_unique<HYP_Data>(std::make_unique<reporting_helper>(to));
}

// This catches only failure; any other exception goes on up to the test, and a call that throws
// nothing gives "(no failure)".
inline std::string failure_text(const std::function<void()>& call) {
    try {
        call();
    } catch (const failure& f) {
        return f.what();
    }
    return "(no failure)";
}

// A directory of its own for every test, removed afterwards; files are
// written byte for byte.
class file_test : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test suite and test names plus a random number keep separate runs of the same test
        // from sharing a directory.
        dir_ = std::filesystem::temp_directory_path() / (std::string("brinmar_") + info->test_suite_name() + "_" +
                                                         info->name() + "_" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // This uses the error_code overload, so a failure to remove the directory cannot throw out
        // of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string dir() const { return dir_.string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        // A failed write is reported but does not stop the test, and the path is returned either
        // way.
        EXPECT_TRUE(out.good()) << file;
        return file;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace brinmar::testing
