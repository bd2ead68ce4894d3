#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <QString>

namespace brinmar::qt {

// Texts cross between the core and Qt as UTF-8.
inline QString to_qstring(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string to_std_string(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace brinmar::qt
