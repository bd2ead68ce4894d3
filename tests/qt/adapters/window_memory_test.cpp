/*
 * Tests that window_memory, given a qt_settings_store on an ini file, brings a watched window's
 * size and its splitter's pane sizes back in a later run. The first run sits in its own scope, so
 * its store and memory end before a second store opens the same file. The test expects the state
 * the window had when it was hidden to be what comes back. Stored entries are keyed by object
 * name, as geometry_<window> and splitter_<splitter>.
 */
#include "qt/adapters/window_memory.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "qt/adapters/qt_settings_store.h"

namespace brinmar::qt {
namespace {

// A window with a splitter of two panes, named as the program names them.
struct window_with_splitter {
    window_with_splitter() {
        // These object names are what the stored keys are built from, as the checks on
        // geometry_TimeWindow0 and splitter_Splitter2 show.
        window.setObjectName(QStringLiteral("TimeWindow0"));
        splitter = new QSplitter(Qt::Vertical, &window);
        splitter->setObjectName(QStringLiteral("Splitter2"));
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        (new QVBoxLayout(&window))->addWidget(splitter);
        window.resize(400, 300);
    }
    QWidget window;
    QSplitter* splitter;
};

TEST(window_memory, a_window_and_its_splitter_come_back_as_they_were_hidden) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Brinmar.ini"));
    QList<int> panes;
    {
        qt_settings_store store(ini);
        window_memory memory(store);
        window_with_splitter first;
        memory.watch(first.window, {first.splitter});
        first.window.show();
        first.window.resize(520, 340);
        first.splitter->setSizes({100, 200});
        // The sizes are read back rather than assumed, because the splitter may adjust {100, 200}
        // to fit its handle and height.
        panes = first.splitter->sizes();
        first.window.hide();  // closing a plot window hides it
    }

    // The next run of the program: a new store on the same file.
    qt_settings_store store(ini);
    window_memory memory(store);
    window_with_splitter again;
    memory.watch(again.window, {again.splitter});
    again.window.show();
    EXPECT_EQ(again.window.size(), QSize(520, 340));
    EXPECT_EQ(again.splitter->sizes(), panes);
    EXPECT_TRUE(store.read_string("geometry_TimeWindow0").has_value());
    EXPECT_TRUE(store.read_string("splitter_Splitter2").has_value());
}

TEST(window_memory, a_window_never_kept_keeps_its_own_size) {
    QTemporaryDir dir;
    qt_settings_store store(dir.filePath(QStringLiteral("Brinmar.ini")));
    window_memory memory(store);
    window_with_splitter fresh;
    memory.watch(fresh.window, {fresh.splitter});
    // Nothing is stored yet in this fresh ini file, so watching leaves the constructor's 400x300
    // as it is.
    EXPECT_EQ(fresh.window.size(), QSize(400, 300));
}

}  // namespace
}  // namespace brinmar::qt
