#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar {

// Where a reader puts its status texts: one sink per label of the acquisition
// tab. The plain helper drops them; the window and tests plug in their own.
class ACR_Helper {
public:
    virtual ~ACR_Helper() = default;
    virtual void show_progress(const std::string&) {}       // L_Progress
    virtual void show_internal_temp(const std::string&) {}  // L_InternalTemp
    virtual void show_external_temp(const std::string&) {}  // L_ExternalTemp
    virtual void show_serial(const std::string&) {}         // L_Serial
    virtual void show_time_stamp(const std::string&) {}     // L_TimeStamp
};

}  // namespace brinmar
