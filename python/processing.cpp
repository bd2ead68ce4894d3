// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing.h"

#include <CLI/CLI.hpp>

#include <locale.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/netcdf/netcdf_writer.h"
#include "data/text_file.h"
#include "data_set_state.h"
#include "instrument/failure.h"
#include "netcdf_contents.h"
#include "scratch_file.h"

namespace py = pybind11;

namespace brinmar::python {

namespace {

bool chooses_a_correction(const CLI::Option& option) {
    const auto& names = option.get_lnames();
    if (names.empty()) return false;
    const std::string& name = names.front();
    return name != "help" && name != "out" && name != "format";
}

}  // namespace

std::vector<setting_name> setting_names() {
    CLI::App command;
    process_options ignored;
    add_process_options(command, ignored);
    std::vector<setting_name> names;
    for (const CLI::Option* option : command.get_options()) {
        if (!chooses_a_correction(*option)) continue;
        names.push_back({option->get_lnames().front(), option->get_expected_max() == 0});
    }
    for (auto& one : names)
        for (char& ch : one.name)
            if (ch == '-') ch = '_';
    return names;
}

namespace {

// The C locale for this thread while it lives: the command's parser reads
// numbers as the C library does, and an interpreter may have set a locale
// that writes 18,25 (brinmar-process itself never sets one).
class c_numbers {
public:
    c_numbers() : c_(::newlocale(LC_ALL_MASK, "C", nullptr)), previous_(c_ ? ::uselocale(c_) : nullptr) {}
    ~c_numbers() {
        if (!c_) return;
        ::uselocale(previous_);
        ::freelocale(c_);
    }
    c_numbers(const c_numbers&) = delete;
    c_numbers& operator=(const c_numbers&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

}  // namespace

process_options options_from(const std::vector<std::string>& words) {
    const c_numbers numbers;
    CLI::App command;
    process_options options;
    add_process_options(command, options);
    // The input is the data set itself; the parser wants a name.
    std::vector<const char*> argv{"process", "-"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    try {
        command.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        throw failure(e.what());
    }
    return options;
}

py::dict process_state(const py::dict& state, const std::vector<std::string>& words) {
    const process_options options = options_from(words);
    HYP_Data data;
    fill_data_set(data, state);
    // As the processed text file refuses them: their values carry corrections already.
    if (data.is_processed) throw failure(text_file::processed_again_text);
    const scratch_file file(".nc");
    std::optional<lag_estimate> lag;
    {
        py::gil_scoped_release unlocked;
        lag = apply_to_loaded(options, data);
        netcdf_options written;
        written.start_required = false;
        written.corrected = true;
        written.start = find_start(data, {options.netcdf.start_time, options.netcdf.time_zone, data.data_file});
        written.created = std::time(nullptr);
        // Read back at once: compression would only cost time.
        written.deflate_level = 0;
        const netcdf_access held;
        write_netcdf(data, file.path(), written);
    }
    py::dict contents = read_netcdf_contents(file.path());
    contents["lag"] = lag ? py::cast(lag_report(*lag)) : py::none();
    return contents;
}

void write_processed_state(const py::dict& state, const std::vector<std::string>& words, const std::string& path) {
    const process_options options = options_from(words);
    HYP_Data data;
    fill_data_set(data, state);
    py::gil_scoped_release unlocked;
    apply_to_loaded(options, data);
    if (options.format == "netcdf") {
        const netcdf_access held;
        write_netcdf_file(data, path, true, options.netcdf);
    } else {
        write_corrected(data, path);
    }
}

}  // namespace brinmar::python
