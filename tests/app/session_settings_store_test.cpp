#include "app/session_settings_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui_fakes.h"

namespace brinmar {
namespace {

// What the program's commands meet when the settings file cannot be
// written: one message naming it and the reason, then no failure again.
TEST(SessionSettingsStore, OneMessageThenTheSessionsOwnValues) {
    fakes::memory_settings_store kept;
    kept.values["portname"] = std::string("/dev/ttyUSB0");
    fakes::scripted_message_boxes boxes;
    session_settings_store store(kept, boxes, [] {
        return std::pair<std::string, std::string>{"/home/jane/.config/Brinmar/Brinmar.ini", "Read-only file system"};
    });

    // While the store can be written, it is the store.
    EXPECT_TRUE(store.write_int("tab_index", 1));
    EXPECT_EQ(kept.writes, std::vector<std::string>{"tab_index:int"});
    EXPECT_EQ(store.read_string("portname"), "/dev/ttyUSB0");
    EXPECT_FALSE(store.on_defaults());

    kept.writable = false;
    EXPECT_TRUE(store.write_string("devfile", "meter.dev")) << "no command reports it again";
    EXPECT_TRUE(store.write_int("tab_index", 2));
    EXPECT_TRUE(store.write_string("tab_index", "two")) << "a value keeps the type last written";
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text,
              "Unable to write the settings file /home/jane/.config/Brinmar/Brinmar.ini: Read-only file system.\n\n"
              "Brinmar runs on its default settings for this session; what you change is not kept.");
    EXPECT_EQ(boxes.showings[0].title, "Settings Not Saved");
    EXPECT_TRUE(store.on_defaults());
    EXPECT_EQ(store.read_string("devfile"), "meter.dev");
    EXPECT_EQ(store.read_string("tab_index"), "two");
    EXPECT_EQ(store.read_int("tab_index"), std::nullopt);
    EXPECT_EQ(store.read_string("portname"), std::nullopt) << "the defaults, not the file's";
    EXPECT_EQ(kept.writes.size(), 1u) << "nothing more tried on the file";
}

}  // namespace
}  // namespace brinmar
