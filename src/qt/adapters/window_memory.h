#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <QObject>
#include <QPointer>

#include "ui/settings_store.h"

class QSplitter;
class QWidget;

namespace brinmar::qt {

// Keeps the size and place of windows and the positions of splitters between
// runs of the program, in the settings store: a window's under
// "geometry_<object name>", a splitter's under "splitter_<object name>", as
// the text (base 64) of Qt's own description. A watched window gets its
// stored geometry at once; what it shows is kept whenever it is hidden or
// closed and by keep_all(). Values that cannot be read are ignored and
// values that cannot be written are lost: neither is worth a message.
class window_memory : public QObject {
public:
    static constexpr const char* geometry_prefix = "geometry_";
    static constexpr const char* splitter_prefix = "splitter_";

    explicit window_memory(ui::settings_store& store) : store_(store) {}

    // `window` (a top-level window with an object name) and its `splitters`
    // (named too) are restored now and kept from now on.
    void watch(QWidget& window, const std::vector<QSplitter*>& splitters = {});
    // Keeps every watched window and splitter that still exists (the
    // program's end, which "Exit" reaches without closing a window).
    void keep_all();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct watched_window {
        QPointer<QWidget> window;
        std::vector<QPointer<QSplitter>> splitters;
    };
    void keep(const watched_window& entry);

    ui::settings_store& store_;
    std::vector<watched_window> windows_;
};

}  // namespace brinmar::qt
