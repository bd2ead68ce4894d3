#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar::qt {

// Translates a file-dialog filter of the core's form, pairs of description
// and patterns joined by bars with the patterns separated by ';'
// ("Device Files (*.dev)|*.DEV|All Files|*.*"), into Qt's form, entries
// separated by ";;" each with its patterns in parentheses
// ("Device Files (*.dev *.DEV);;All Files (*)").
//
// A pattern list already written in the description is replaced by the one
// that follows the bar. Each pattern is offered in lower and upper case so
// that it matches without regard to case also where the dialog compares
// names exactly; "*.*" and "*" both mean every file. Blank patterns are
// dropped, and an entry with no pattern left (also a trailing description
// without its bar) is dropped. An empty filter gives an empty text: the
// dialog then shows every file.
std::string to_qt_filter(const std::string& filter);

}  // namespace brinmar::qt
