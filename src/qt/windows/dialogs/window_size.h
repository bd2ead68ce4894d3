#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QLayout>
#include <QSize>
#include <QWidget>

namespace brinmar::qt {

// Resizes `window` to its design client size, grown where its contents need
// more: the design's sizes were made for smaller fonts than most desktops
// use, and no text may be clipped when the window first shows. Wrapped
// labels get the height their lines take at the resulting width.
inline QSize resize_for_contents(QWidget& window, QSize design) {
    QSize size = design.expandedTo(window.minimumSizeHint());
    if (QLayout* layout = window.layout(); layout != nullptr && layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    window.resize(size);
    return size;
}

}  // namespace brinmar::qt
