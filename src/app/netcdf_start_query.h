#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include "data/netcdf/acquisition_start.h"
#include "ui/modal_form.h"

namespace brinmar {

// Asked by "Save As NetCDF…": the start of the acquisition in UTC, which a
// NetCDF file needs to place its records on the calendar. The command fills
// the box with the start the data file gives (its start line, or the time in
// UTC in its name) and says where that came from; without one the box is
// empty and the explanation says how to give it. Never filled from this
// computer's time zone.
class netcdf_start_query : public modal_form {
public:
    static constexpr const char* caption = "Start of the Acquisition";
    static constexpr const char* start_label = "Start (UTC):";
    static constexpr const char* cancel_caption = "Cancel";  // left
    static constexpr const char* ok_caption = "OK";          // right

    // What the box says above the entry; set by the command before showing.
    std::string L_Explanation;
    // The text box, e.g. "2026-06-01T08:00:00Z" or with an offset,
    // "2026-06-01T10:00:00+02:00".
    std::string E_Start;
    // The start OK read from E_Start.
    std::optional<acquisition_start> entered;

    // Reads E_Start as --start-time is read (a zone is required) and closes
    // with mr_ok. Throws brinmar::failure naming the expected form when the
    // text is none; the window then stays open with `entered` unchanged.
    void B_OKClick();
    void B_CancelClick() { close_with(mr_cancel); }
};

}  // namespace brinmar
