#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace brinmar::fuzz {

// A broken promise: the fuzzer keeps the input, the regression test fails.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) broken(what);
}

// Equal, or both NaN: decoding twice must give the same bits' meaning.
inline bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The parsers read paths: the input as a file of this process's own, removed
// again afterwards.
class input_file {
public:
    input_file(const char* kind, const std::uint8_t* data, std::size_t size)
        : path_((std::filesystem::temp_directory_path() /
                 ("brinmar-fuzz-" + std::string(kind) + "-" + std::to_string(::getpid())))
                    .string()) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~input_file() { std::remove(path_.c_str()); }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace brinmar::fuzz
