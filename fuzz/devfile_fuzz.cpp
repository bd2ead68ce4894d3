// Any file content: parse either succeeds with tables of consistent sizes or
// throws the one failure type.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "instrument/devfile.h"
#include "instrument/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/brinmar-devfile-fuzz-" + std::to_string(::getpid()) + ".dev";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    brinmar::devfile dev;
    try {
        dev.parse(path);
    } catch (const brinmar::failure&) {
        return 0;
    }
    const std::size_t n = dev.a_wl.size();
    if (dev.c_wl.size() != n || dev.a_offsets.size() != n || dev.c_offsets.size() != n ||
        dev.temp_bins.size() != dev.num_tempbins || dev.temp_adjustments_a.size() != n * dev.num_tempbins ||
        dev.temp_adjustments_c.size() != n * dev.num_tempbins)
        std::abort();
    for (std::size_t k = 0; k < n; ++k) {
        (void)dev.temp_adjustment(true, static_cast<int>(k), 20.0);
        (void)dev.temp_adjustment(false, static_cast<int>(k), -1e300);
    }
    return 0;
}
