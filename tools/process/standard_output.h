// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "-o -": a writer's text on standard output, whatever standard output is.

#include <functional>
#include <string>

namespace brinmar {

// Hands `writer` a name to open and write (writers open their file afresh,
// replacing it) whose bytes reach standard output at its current position:
// a file the shell opened with >> keeps what it held and gets the text
// after it, as does a file earlier commands of a { ...; } > group wrote.
// Reopening /dev/stdout instead would truncate such a file, or start over
// at its first byte. Terminals, pipes and sockets get the same bytes.
//
// Throws brinmar::failure "Unable to write standard output: <the system's
// reason>" when standard output does not take the bytes (a full disk), and
// what the writer throws, the name it was handed read as "standard output".
void write_to_standard_output(const std::function<void(const std::string& write_path)>& writer);

}  // namespace brinmar
