#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "data/gen_helper.h"
#include "instrument/failure.h"

namespace brinmar::testing {

// A directory of its own for every test, removed afterwards.
class writer_test : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("brinmar_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

public:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A path whose directory does not exist: no file can be opened there.
    std::string unwritable_path() const { return (dir_ / "no such folder" / "out.txt").string(); }

private:
    std::filesystem::path dir_;
};

// The file as text (line ends as '\n' on every platform).
inline std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text; a last line without line end counts as a line.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const failure& f) {
        return f.what();
    }
    return "(no failure)";
}

// While alive, the program's locale writes numbers as many users' do:
// "12.345,6". The files must not follow it.
class comma_decimal_locale {
public:
    comma_decimal_locale() : previous_(std::locale::global(std::locale(std::locale::classic(), new comma_decimal))) {}
    ~comma_decimal_locale() { std::locale::global(previous_); }
    comma_decimal_locale(const comma_decimal_locale&) = delete;
    comma_decimal_locale& operator=(const comma_decimal_locale&) = delete;

private:
    struct comma_decimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous_;
};

// Keeps every progress text the data set reports and, when given a list
// for them, the part done that came with each (-1 with a text alone).
class recording_helper : public GenHelper {
public:
    explicit recording_helper(std::vector<std::string>& progress, std::vector<double>* fractions = nullptr)
        : progress_(progress), fractions_(fractions) {}
    void progress(const std::string& text) override { progress_fraction_of(text, -1.0); }
    void progress_fraction(const std::string& text, double fraction) override { progress_fraction_of(text, fraction); }

private:
    void progress_fraction_of(const std::string& text, double fraction) {
        progress_.push_back(text);
        if (fractions_) fractions_->push_back(fraction);
    }
    std::vector<std::string>& progress_;
    std::vector<double>* fractions_;
};

}  // namespace brinmar::testing
