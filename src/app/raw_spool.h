#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace brinmar {

// The raw spool: from Start on, every byte an acquisition receives is appended
// to a spool file on disk as it arrives (the reader's rx_bytes, kept in a
// file), so that a crash leaves the raw capture behind. "Save Raw Binary From
// Device" copies it.
//
// Spool files live in one folder per user, raw_spool_folder_for: state, not
// configuration.
// A file is named
//   <model>_<serial>_<YYYYMMDDThhmmssZ>_<process>.raw
// (model "hyp" or "flt", the device file's serial number, the time of Start
// in UTC, the id of the process writing it), e.g.
// hyp_477_20261214T013500Z_4242.raw. Spools an older Brinmar left carry the
// local time, YYYYMMDDhhmmss, and are recognised as well.
// It lives as long as the acquisition's reader: the program removes it when
// the next acquisition or the end of the program replaces that reader. A file
// whose process no longer runs was therefore left by an interrupted
// acquisition.

// A spool file's name for an acquisition started at `start_utc_seconds`.
std::string raw_spool_file_name(const std::string& model, long serial, std::time_t start_utc_seconds, long process_id);

// What a spool file's name says, and its size.
struct raw_spool_file {
    std::string path;
    std::string model;    // "hyp" or "flt"
    long serial = 0;
    std::string started;  // YYYYMMDDThhmmssZ (YYYYMMDDhhmmss, local time, from an older Brinmar)
    long process_id = 0;
    std::uintmax_t bytes = 0;
};

// The spool file at `path`, when its name has the spool's form.
std::optional<raw_spool_file> read_raw_spool_name(const std::string& path);

// The spool files in `folder` whose process no longer runs, in name order.
// A folder that does not exist holds none.
std::vector<raw_spool_file> interrupted_raw_spools(const std::string& folder);

// The spool folder: $XDG_STATE_HOME/Brinmar/spool, $HOME/.local/state in
// place of XDG_STATE_HOME when that is unset or not an absolute path (as the
// XDG base directories ask). A program run on settings the
// user named (BRINMAR_SETTINGS: `settings_named`) keeps its spool beside
// them, so that throw-away settings leave nothing in the user's own state.
std::string raw_spool_folder_for(const std::string& settings_folder, bool settings_named,
                                 const std::string& xdg_state_home, const std::string& home);

// Moves the spool files in `from` (the folder an older Brinmar kept them in,
// beside the settings) into `to`, made when needed, keeping their names; a
// file whose process still runs, or that cannot be moved, stays where it is.
// `from` is removed when it is left empty. Returns the files now in `to`.
std::vector<std::string> move_raw_spools(const std::string& from, const std::string& to);

long current_process_id();
bool process_is_running(long process_id);

}  // namespace brinmar
