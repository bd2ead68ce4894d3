// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace brinmar::qt {

// `controls` in a scroll area named `name` that scrolls up and down only: as
// wide as the controls want (with room for the scroll bar), as short as the
// window needs.
inline QScrollArea* scrolling(QWidget* controls, const char* name) {
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(controls);
    area->setMinimumWidth(controls->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    return area;
}

}  // namespace brinmar::qt
