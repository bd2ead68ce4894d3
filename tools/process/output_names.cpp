// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

namespace brinmar {

namespace fs = std::filesystem;

// path::stem drops only the last extension, so "a.b.dat" with "_x" gives "a.b_x"; the suffix is
// appended as given.
std::string stem_name(const fs::path& input, const std::string& suffix) {
    return input.stem().string() + suffix;
}

std::vector<std::string> plan_outputs(const std::vector<std::string>& inputs, const output_request& request) {
    const std::string& option = request.option;
    std::vector<std::string> outputs;
    if (option == standard_output_name) {
        if (!request.text) throw usage_error("-o - writes text to standard output; a NetCDF file needs a name.");
        if (inputs.size() > 1) throw usage_error("-o - takes one input; several inputs need a folder.");
        return {standard_output_name};
    }
    std::error_code error;
    // An is_directory error, such as a missing path, yields false; the error is not checked here
    // and is reset by the next call taking it.
    const bool folder = !option.empty() && (request.option_is_folder || option.back() == '/' || fs::is_directory(option, error));
    if (!option.empty() && !folder && inputs.size() > 1)
        throw usage_error("-o " + option + " is not a folder: several inputs need one (an existing folder, or a name ending in /).");
    for (const std::string& input : inputs) {
        const fs::path in(input);
        if (folder)
            outputs.push_back((fs::path(option) / request.file_name(in)).string());
        else if (!option.empty())
            outputs.push_back(option);
        else
            outputs.push_back((in.parent_path() / request.file_name(in)).string());
    }
    // Two inputs for one output: the second would replace the first.
    std::map<fs::path, std::size_t> first_for;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Outputs are compared as resolved absolute paths, so "out/./x.dat" and "out/x.dat"
        // collide; if resolving fails, the text as given is the key.
        fs::path key = fs::weakly_canonical(fs::absolute(outputs[i], error), error);
        if (error) key = outputs[i];
        const auto [at, added] = first_for.emplace(key, i);
        if (!added)
            throw usage_error(inputs[at->second] + " and " + inputs[i] + " would both be written to " + outputs[i] +
                              "; nothing was written.");
    }
    // The folder is made only after every refusal above, so a refused batch creates nothing on
    // disk.
    if (folder) {
        fs::create_directories(option, error);
        if (error) throw failure("Unable to make the folder " + option + ": " + error.message());
    }
    return outputs;
}

void check_readable(const std::string& input) {
    // Without waiting for a pipe's writer: the input is read later.
    const int fd = ::open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure(std::strerror(errno));
    struct stat status {};
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(fd);
    if (folder) throw failure(std::strerror(EISDIR));
}

}  // namespace brinmar
