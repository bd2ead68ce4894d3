#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>
#include <string>

namespace brinmar::ui {

// The per-machine key-value store that keeps the program's settings between
// runs (a registry key, a settings file). Values are typed: a name holds
// either a string or a 32-bit integer, and the type stored is the type read.
class settings_store {
public:
    virtual ~settings_store() = default;

    // Reads never create the store or a value and never throw. nullopt when
    // the store or the value is missing, or the value is of the other type
    // (an integer is not read as its decimal text, nor digits as an integer).
    virtual std::optional<std::string> read_string(const std::string& name) = 0;
    virtual std::optional<std::int32_t> read_int(const std::string& name) = 0;

    // Store the value under `name`, replacing any value of either type, and
    // create the store first when it is missing. False when that cannot be
    // done (no right to write, read-only medium); the store does not throw,
    // its caller decides what the user reads.
    [[nodiscard]] virtual bool write_string(const std::string& name, const std::string& value) = 0;
    [[nodiscard]] virtual bool write_int(const std::string& name, std::int32_t value) = 0;
};

}  // namespace brinmar::ui
