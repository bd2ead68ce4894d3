/*
 * Saves and restores window geometry and splitter state as base-64 text in the settings store.
 * watch() restores a window and its splitters at once, records them as QPointer entries and
 * installs itself as the window's event filter. The filter and keep_all() both call keep(), which
 * writes each entry whose widget still exists. Keys come from a prefix and the object's name, so
 * two widgets with one name share a value.
 */
#include "qt/adapters/window_memory.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QEvent>
#include <QSplitter>
#include <QWidget>

#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

std::string value_name(const char* prefix, const QObject& object) { return prefix + to_std_string(object.objectName()); }

QByteArray stored(ui::settings_store& store, const std::string& name) {
    const auto text = store.read_string(name);
    if (!text) return {};
    // A missing value returns an empty array, which the callers treat as nothing stored.
    return QByteArray::fromBase64(QByteArray::fromStdString(*text));
}

void store_state(ui::settings_store& store, const std::string& name, const QByteArray& state) {
    (void)store.write_string(name, state.toBase64().toStdString());
}

}  // namespace

void window_memory::watch(QWidget& window, const std::vector<QSplitter*>& splitters) {
    watched_window entry{&window, {}};
    if (const QByteArray geometry = stored(store_, value_name(geometry_prefix, window)); !geometry.isEmpty())
        window.restoreGeometry(geometry);
    for (QSplitter* splitter : splitters) {
        if (const QByteArray state = stored(store_, value_name(splitter_prefix, *splitter)); !state.isEmpty())
            splitter->restoreState(state);
        entry.splitters.emplace_back(splitter);
    }
    windows_.push_back(std::move(entry));
    window.installEventFilter(this);
}

void window_memory::keep(const watched_window& entry) {
    if (!entry.window) return;
    store_state(store_, value_name(geometry_prefix, *entry.window), entry.window->saveGeometry());
    for (const auto& splitter : entry.splitters)
        if (splitter) store_state(store_, value_name(splitter_prefix, *splitter), splitter->saveState());
}

void window_memory::keep_all() {
    for (const auto& entry : windows_) keep(entry);
}

bool window_memory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
        for (const auto& entry : windows_)
            if (entry.window == watched) keep(entry);
    }
    // Returning the base result lets the Close or Hide event go on to the window unchanged.
    return QObject::eventFilter(watched, event);
}

}  // namespace brinmar::qt
