#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar::ui {

// Somewhere a text is shown and replaced as a whole: a label, the main
// window's caption, the status line. The sink keeps the last text until the
// next set_text; an empty text blanks it.
class text_sink {
public:
    virtual ~text_sink() = default;

    virtual void set_text(const std::string& text) = 0;
    // Shows `text` as a state someone must act on, drawn to be seen from
    // across a room; the next set_text takes the mark away with the text. A
    // sink that has no way to mark a text shows it plainly.
    virtual void set_text_needing_action(const std::string& text) { set_text(text); }
};

}  // namespace brinmar::ui
