/*
 * Keeps named settings in an INI file through QSettings, opening the file afresh for every read
 * and every write. Strings and integers sit in separate sections, and each write first removes the
 * same name from the other section, so a name holds one type at a time. Reads give nullopt for a
 * missing key or an integer that does not parse. When a write fails, reason_not_written asks the
 * system why, and reason_ keeps that text for write_failure_reason.
 */
#include "qt/adapters/qt_settings_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QSettings>
#include <QVariant>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

const QString strings_section = QStringLiteral("strings");
const QString integers_section = QStringLiteral("integers");

// QSettings reads '/' as the group separator, so name "port" becomes "strings/port": the key port
// under [strings].
QString key(const QString& section, const std::string& name) { return section + '/' + to_qstring(name); }

// The value under `section`/`name` as written in the file, or nothing.
std::optional<QString> stored_text(const QString& path, const QString& section, const std::string& name) {
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(key(section, name));
    if (!value.isValid()) return std::nullopt;
    // An unquoted comma in a hand-edited line makes QSettings read a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// Why the file cannot be written, as the system says it: QSettings only
// tells that it could not. Its folder is made as QSettings would make it.
std::string reason_not_written(const QString& path) {
    const std::filesystem::path file(to_std_string(path));
    std::error_code error;
    // The error_code overload reports a failure in `error` instead of throwing.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    if (error) return error.message();
    // errno is cleared so that the number kept below comes from fopen alone.
    errno = 0;
    std::FILE* opened = std::fopen(file.c_str(), "a");
    const int number = errno;
    // The system opens the file for appending, so it gives no reason of its own for the failed
    // write.
    if (opened != nullptr) {
        std::fclose(opened);
        return "it could not be written";
    }
    // For example, EACCES gives "Permission denied".
    return std::generic_category().message(number);
}

bool write(const QString& path, const QString& section, const QString& other_section, const std::string& name,
           const QVariant& value) {
    QSettings settings(path, QSettings::IniFormat);
    // Gives up before touching the file when QSettings cannot open it for writing.
    if (!settings.isWritable()) return false;
    settings.remove(key(other_section, name));
    settings.setValue(key(section, name), value);
    // sync writes the file now, so status() tells whether this write reached it.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace

qt_settings_store::qt_settings_store() {
    const QString chosen = qEnvironmentVariable(path_variable);
    // An empty variable counts as unset.
    path_ = chosen.isEmpty() ? default_path() : chosen;
}

QString qt_settings_store::default_path() {
    // Only the file name that QSettings would use for this organisation and application in the
    // user scope is taken; nothing is written here.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brinmar"), QStringLiteral("Brinmar"))
        .fileName();
}

std::optional<std::string> qt_settings_store::read_string(const std::string& name) {
    const auto text = stored_text(path_, strings_section, name);
    if (!text) return std::nullopt;
    return to_std_string(*text);
}

std::optional<std::int32_t> qt_settings_store::read_int(const std::string& name) {
    const auto text = stored_text(path_, integers_section, name);
    if (!text) return std::nullopt;
    bool ok = false;
    // trimmed() lets " 42 " read as 42; "4.5" and numbers outside int's range set ok to false.
    const int value = text->trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool qt_settings_store::write_string(const std::string& name, const std::string& value) {
    if (write(path_, strings_section, integers_section, name, to_qstring(value))) return true;
    // Set only on failure, so a later successful write leaves the last reason in place.
    reason_ = reason_not_written(path_);
    return false;
}

bool qt_settings_store::write_int(const std::string& name, std::int32_t value) {
    if (write(path_, integers_section, strings_section, name, QString::number(value))) return true;
    reason_ = reason_not_written(path_);
    return false;
}

std::string qt_settings_store::location() const { return to_std_string(path_); }

}  // namespace brinmar::qt
