// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How every file Brinmar writes reaches its name: never over one of the
// files it was made from, never over an earlier file unless asked, and never
// as a broken file under the final name. The writer writes a temporary file
// beside the final one; only when that is complete and on the disk does it
// take the final name, in one step.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instrument/failure.h"

namespace brinmar {

// A writer's failure because the system did not take what was written (a
// full disk, an I/O error): what() is the writer's own sentence, and
// error_number the system's errno for it (0 when it gave none).
class write_refusal : public failure {
public:
    write_refusal(const std::string& text, int error_number) : failure(text), error_number(error_number) {}
    int error_number;
};

// A file itself, whatever name reaches it: its device and inode.
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const file_identity&, const file_identity&) = default;
};

// The file `path` names (links followed); none when nothing is there.
std::optional<file_identity> identity_of(const std::string& path);

// What a write must respect.
struct output_rules {
    // The files the output is made from: an output that is one of them is
    // refused, whatever its name.
    std::vector<file_identity> inputs;
    // An existing regular file is replaced; otherwise it is kept and the
    // write refused.
    bool overwrite = false;
    // An existing device or pipe is written to as it is (a text output);
    // otherwise it is refused. Never replaced either way.
    bool stream_to_special = true;
};

// The reasons a write is refused before anything is written.
std::string already_exists_text(const std::string& path);
std::string is_an_input_text(const std::string& path);

// Writes `path` through `writer`, which is handed the name to write (and
// replace) and throws brinmar::failure when it cannot. The name is a
// temporary one beside `path` (`<path>.partial-<process>`) that is flushed to
// the disk and renamed to `path` when the writer returns; a device or pipe
// allowed by the rules is handed over directly. Temporary files of `path`
// left by runs that ended without cleaning up (their process is gone) are
// removed first.
//
// Throws brinmar::failure, `path` and what was there untouched and no
// temporary file left: is_an_input_text; already_exists_text; "<path> is a
// folder."; "<path> is not a regular file." (a device or pipe the rules do
// not allow); "Unable to write <path>: <the system's reason>" when the
// folder refuses the file or the disk does not take it (a write_refusal of
// the writer's with its errno too); and what else the writer throws, with
// the temporary name replaced by `path`.
void write_output(const std::string& path, const output_rules& rules,
                  const std::function<void(const std::string& write_path)>& writer);

// SIGINT, SIGTERM and SIGHUP then remove the temporary files being written
// and end the process with status 128 + the signal's number (130, 143, 129):
// an interrupted run leaves every earlier file as it was. For programs whose
// only work is writing files (the command-line tools).
void remove_partial_outputs_on_interrupt();

// Removes the temporary files being written now, leaving every complete file
// as it is. Async-signal-safe: for a signal handler that ends the process at
// once.
void remove_partial_outputs() noexcept;

}  // namespace brinmar
