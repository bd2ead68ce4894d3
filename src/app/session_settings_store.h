#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "ui/message_box.h"
#include "ui/settings_store.h"

namespace brinmar {

// The settings as the program uses them: the user's store while it can be
// written; once a write fails, one message names the store and the reason
// ("Settings Not Saved"), and from then on the program runs on its defaults
// for the rest of the session: values written are kept here, in memory,
// reads find only those, and no write fails again, so that no command
// reports the same trouble twice.
class session_settings_store : public ui::settings_store {
public:
    static constexpr const char* title = "Settings Not Saved";

    // `where_and_why` gives the store's location and the reason of its last
    // failed write, as the store can tell them (either may be empty).
    session_settings_store(ui::settings_store& kept, ui::message_boxes& boxes,
                           std::function<std::pair<std::string, std::string>()> where_and_why)
        : kept_(kept), boxes_(boxes), where_and_why_(std::move(where_and_why)) {}

    std::optional<std::string> read_string(const std::string& name) override;
    std::optional<std::int32_t> read_int(const std::string& name) override;
    [[nodiscard]] bool write_string(const std::string& name, const std::string& value) override;
    [[nodiscard]] bool write_int(const std::string& name, std::int32_t value) override;

    // Whether a write has failed, so that the session runs on its own values.
    bool on_defaults() const { return failed_; }

    // The message of the first failure.
    static std::string failure_text(const std::string& location, const std::string& reason);

private:
    void failed();

    ui::settings_store& kept_;
    ui::message_boxes& boxes_;
    std::function<std::pair<std::string, std::string>()> where_and_why_;
    bool failed_ = false;
    std::map<std::string, std::string> strings_;
    std::map<std::string, std::int32_t> integers_;
};

}  // namespace brinmar
