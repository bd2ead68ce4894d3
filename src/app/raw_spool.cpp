/*
 * Names, parses, finds and moves the raw spool files that hold an acquisition's received bytes.
 * raw_spool_file_name builds a name and read_raw_spool_name takes it apart again, so the two must
 * agree on the four fields separated by underscores. interrupted_raw_spools and move_raw_spools
 * both scan a folder through read_raw_spool_name and process_is_running, so neither reports nor
 * moves a file whose writing process still runs. The platform pair at the end is where this code
 * asks the operating system about processes.
 */
#include "app/raw_spool.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "data/utc_time.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace brinmar {

namespace {

// Accepts only text that from_chars reads to its very end as a non-negative long. "42" gives 42,
// while "", "4x", "12 ", "+3", "-3" and a value beyond long's range all give nullopt.
std::optional<long> whole_number(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// The fields are joined in the order read_raw_spool_name splits them, e.g. hyp, 477 and process
// 4242 give hyp_477_<stamp>_4242.raw. The model is not checked here; read_raw_spool_name accepts
// only "hyp" or "flt".
std::string raw_spool_file_name(const std::string& model, long serial, std::time_t start_utc_seconds, long process_id) {
    return model + "_" + std::to_string(serial) + "_" + utc_stamp(static_cast<std::int64_t>(start_utc_seconds)) + "_" +
           std::to_string(process_id) + ".raw";
}

std::optional<raw_spool_file> read_raw_spool_name(const std::string& path) {
    const std::filesystem::path p(path);
    // extension() is the exact final dot suffix, so ".RAW" or a name without an extension is not a
    // spool.
    if (p.extension() != ".raw") return std::nullopt;
    const std::string stem = p.stem().string();
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Splits the stem at every '_' and keeps empty pieces: "hyp__1_2" gives four parts with an
    // empty serial, which whole_number then rejects.
    for (std::size_t at; (at = stem.find('_', from)) != std::string::npos; from = at + 1)
        parts.push_back(stem.substr(from, at - from));
    parts.push_back(stem.substr(from));
    // Exactly four parts are required, so a field that itself contains '_' makes the name
    // unrecognised.
    if (parts.size() != 4 || (parts[0] != "hyp" && parts[0] != "flt")) return std::nullopt;
    // A 14-character stamp is the older local-time form and is checked only as digits; any other
    // length must parse as the UTC stamp. The text is kept unparsed in started.
    const bool stamp = parts[2].size() == 14 ? whole_number(parts[2]).has_value() : read_utc_stamp(parts[2]).has_value();
    const auto serial = whole_number(parts[1]);
    const auto process = whole_number(parts[3]);
    if (!serial || !stamp || !process) return std::nullopt;
    raw_spool_file file;
    file.path = path;
    file.model = parts[0];
    file.serial = *serial;
    file.started = parts[2];
    file.process_id = *process;
    std::error_code error;
    // A size that cannot be read gives 0 bytes, and the file is still reported.
    const auto size = std::filesystem::file_size(p, error);
    file.bytes = error ? 0 : size;
    return file;
}

std::vector<raw_spool_file> interrupted_raw_spools(const std::string& folder) {
    std::vector<raw_spool_file> found;
    std::error_code error;
    // An error opening the folder, its absence included, or an error while advancing ends the scan
    // without throwing; what was found so far is still returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        auto file = read_raw_spool_name(it->path().string());
        // A spool whose process still runs, this process's own included, is left out.
        if (file && !process_is_running(file->process_id)) found.push_back(std::move(*file));
    }
    // Sorting by the full path gives name order within the folder, whatever order the directory
    // iterator yields.
    std::sort(found.begin(), found.end(), [](const auto& l, const auto& r) { return l.path < r.path; });
    return found;
}

std::string raw_spool_folder_for(const std::string& settings_folder, bool settings_named,
                                 const std::string& xdg_state_home, const std::string& home) {
    namespace fs = std::filesystem;
    // A named settings folder overrides the XDG rules entirely: /x/settings gives
    // /x/settings/spool.
    if (settings_named) return (fs::path(settings_folder) / "spool").string();
    // An empty or relative XDG_STATE_HOME is ignored: home /home/u then gives
    // /home/u/.local/state/Brinmar/spool.
    const fs::path state = !xdg_state_home.empty() && fs::path(xdg_state_home).is_absolute()
                               ? fs::path(xdg_state_home)
                               : fs::path(home) / ".local" / "state";
    return (state / "Brinmar" / "spool").string();
}

std::vector<std::string> move_raw_spools(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::vector<std::string> moved;
    std::error_code error;
    if (!fs::is_directory(from, error) || fs::equivalent(from, to, error)) return moved;
    error.clear();  // `to` need not exist yet
    std::vector<fs::path> spools;
    // Candidates are collected first and moved afterwards, so the folder is not changed while it
    // is being iterated.
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const auto file = read_raw_spool_name(it->path().string());
        if (file && !process_is_running(file->process_id)) spools.push_back(it->path());
    }
    std::sort(spools.begin(), spools.end());
    for (const fs::path& spool : spools) {
        const fs::path target = fs::path(to) / spool.filename();
        // Creating the target inside the loop means `to` is made only when at least one spool is
        // to be moved.
        fs::create_directories(to, error);
        // A file of the same name already in `to` is never overwritten; that spool stays in `from`
        // and is not returned.
        if (fs::exists(target, error)) continue;
        fs::rename(spool, target, error);
        if (error) {
            // Another file system: copied whole, then the old one removed.
            error.clear();
            // A failed copy removes whatever part of the target was written, so `to` never keeps a
            // truncated spool, and the original stays where it was.
            if (!fs::copy_file(spool, target, error) || error) {
                fs::remove(target, error);
                continue;
            }
            // The source is removed only after a complete copy. If this removal fails, the file
            // exists in both folders and is still returned as moved.
            fs::remove(spool, error);
        }
        moved.push_back(target.string());
    }
    // `from` goes only when nothing is left in it, so spools that still run or that clashed by
    // name keep the folder.
    if (fs::is_empty(from, error) && !error) fs::remove(from, error);
    return moved;
}

#if defined(_WIN32)
long current_process_id() { return static_cast<long>(_getpid()); }

bool process_is_running(long process_id) {
    // A process that cannot be opened, whether it is gone or access is refused, counts as not
    // running.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
    if (!process) return false;
    DWORD code = 0;
    // An exited process whose handle is still held can still be opened, so its exit code is
    // checked as well.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
#else
long current_process_id() { return static_cast<long>(getpid()); }

bool process_is_running(long process_id) {
    // Ids of zero or below are rejected first because kill with 0 or a negative id addresses a
    // process group rather than one process.
    if (process_id <= 0) return false;
    // Signal 0 only asks whether the process exists; one of another user
    // refuses with EPERM but runs all the same.
    return kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}
#endif

}  // namespace brinmar
