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
};

}  // namespace brinmar::ui
