#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar {

// Where the data set reports what it is doing: file-kind notices and parse
// complaints, and progress texts. The plain helper drops them; the window
// routes them to its status line, the batch processor to standard error.
class GenHelper {
public:
    virtual ~GenHelper() = default;
    virtual void notice(const std::string&) {}
    // What the user must hear even when notices are not wanted: records left
    // out or not corrected. Shown as a notice unless told otherwise.
    virtual void warning(const std::string& text) { notice(text); }
    virtual void progress(const std::string&) {}
    // A progress text with the part of the work done, 0 to 1, where the
    // whole is known; a helper without a use for the part shows the text.
    virtual void progress_fraction(const std::string& text, double /*fraction*/) { progress(text); }
};

}  // namespace brinmar
