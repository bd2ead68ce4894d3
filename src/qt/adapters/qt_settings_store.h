#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "ui/settings_store.h"

namespace brinmar::qt {

// The settings in an INI file through QSettings. The file is the path in the
// environment variable BRINMAR_SETTINGS when that is set and not empty (tests,
// a portable installation), otherwise the user's "Brinmar/Brinmar.ini" in
// the platform's configuration folder.
//
// INI text has no types, so the type is kept by where a value is written:
// integers in the section [integers], strings in [strings]. A value written
// replaces the one of the other type under the same name. A hand-edited
// integer that is not a whole number in the 32-bit range reads as nullopt.
//
// The file is read afresh by every call, so edits made while the program
// runs are seen.
class qt_settings_store : public ui::settings_store {
public:
    static constexpr const char* path_variable = "BRINMAR_SETTINGS";

    // The file named by BRINMAR_SETTINGS, else the per-user file.
    qt_settings_store();
    explicit qt_settings_store(QString path) : path_(std::move(path)) {}

    static QString default_path();
    const QString& path() const { return path_; }

    std::optional<std::string> read_string(const std::string& name) override;
    std::optional<std::int32_t> read_int(const std::string& name) override;
    [[nodiscard]] bool write_string(const std::string& name, const std::string& value) override;
    [[nodiscard]] bool write_int(const std::string& name, std::int32_t value) override;
    // The file's path, and why the last write failed in the system's words
    // ("Permission denied"; empty before a failure).
    std::string location() const;
    const std::string& write_failure_reason() const { return reason_; }

private:
    QString path_;
    std::string reason_;
};

}  // namespace brinmar::qt
