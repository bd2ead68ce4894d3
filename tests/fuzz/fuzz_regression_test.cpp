// SPDX-License-Identifier: GPL-3.0-or-later
// Every seed input and every input that once broke a parser under a fuzzer,
// through the same target bodies the fuzzers drive: a target aborts the test
// when a parser breaks a promise again, and the sanitizer build (./test
// --sanitize) stops at any bad memory access.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInputs : public ::testing::TestWithParam<brinmar::fuzz::target> {};

TEST_P(FuzzInputs, EveryStoredInputPasses) {
    const auto& target = GetParam();
    std::size_t seeds = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(BRINMAR_FUZZ_DIR) / folder / std::string(target.name);
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<std::uint8_t> input = bytes_of(entry.path());
            EXPECT_EQ(target.run(input.data(), input.size()), 0);
            if (std::string_view(folder) == "corpus") ++seeds;
        }
    }
    EXPECT_GT(seeds, 0u) << "every target has seed inputs";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(brinmar::fuzz::targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
