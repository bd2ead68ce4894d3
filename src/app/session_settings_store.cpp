/*
 * Passes reads and writes through to the kept store until that store refuses a write. failed()
 * then switches to two in-memory maps for the rest of the session and shows the single message.
 * After the switch, reads see only values written since, none of what the kept store held, and
 * every write reports success.
 */
#include "app/session_settings_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

std::string session_settings_store::failure_text(const std::string& location, const std::string& reason) {
    return "Unable to write the settings file " + (location.empty() ? std::string("of Brinmar") : location) +
           (reason.empty() ? std::string() : ": " + reason) +
           ".\n\nBrinmar runs on its default settings for this session; what you change is not kept.";
}

void session_settings_store::failed() {
    failed_ = true;
    strings_.clear();
    integers_.clear();
    // When where_and_why_ is empty, both parts are empty, and failure_text falls back to "of
    // Brinmar" with no reason.
    const auto [where, why] = where_and_why_ ? where_and_why_() : std::pair<std::string, std::string>{};
    boxes_.show(failure_text(where, why), title, ui::button::ok);
}

std::optional<std::string> session_settings_store::read_string(const std::string& name) {
    if (!failed_) return kept_.read_string(name);
    const auto found = strings_.find(name);
    if (found == strings_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int32_t> session_settings_store::read_int(const std::string& name) {
    if (!failed_) return kept_.read_int(name);
    const auto found = integers_.find(name);
    if (found == integers_.end()) return std::nullopt;
    return found->second;
}

bool session_settings_store::write_string(const std::string& name, const std::string& value) {
    if (!failed_ && kept_.write_string(name, value)) return true;
    if (!failed_) failed();
    // A name lives in only one map, so writing it with the other type replaces the old value:
    // read_int after write_string of the same name finds nothing.
    integers_.erase(name);
    strings_[name] = value;
    return true;
}

bool session_settings_store::write_int(const std::string& name, std::int32_t value) {
    if (!failed_ && kept_.write_int(name, value)) return true;
    if (!failed_) failed();
    strings_.erase(name);
    integers_[name] = value;
    return true;
}

}  // namespace brinmar
