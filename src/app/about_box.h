#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/program_licence.h"
#include "ui/modal_form.h"

namespace brinmar {

// The About box: texts only, the program's licence among them. OK (the default button) closes it with the
// ordinary OK result; the close box closes it too.
class TAboutBox1 : public modal_form {
public:
    static constexpr const char* caption = "About";
    static constexpr const char* ProductName = "Brinmar";
    static constexpr const char* Version = "Version 2.0";
    static constexpr const char* Comments = "Compiled 18 March 2010";  // wrapped
    static constexpr const char* Copyright = copyright_text;
    static constexpr const char* Licence = licence_text;  // wrapped
    static constexpr const char* ok_caption = "OK";

    void OKButtonClick() { close_with(mr_ok); }
};

}  // namespace brinmar
