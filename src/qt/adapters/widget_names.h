#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>
#include <QWidget>

namespace brinmar::qt {

// Makes a widget carrying the name of the control it stands for, so that the
// windows can be searched by those names (tests, accessibility tools).
template <typename Widget, typename... Args>
Widget* named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace brinmar::qt
