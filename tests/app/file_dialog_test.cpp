#include "ui/file_dialogs.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "ui_fakes.h"

namespace brinmar {
namespace {

// Answers from a script and remembers what each showing displayed.
class scripted_dialog : public ui::open_file_dialog {
public:
    struct shown {
        std::string title, filter, file_name;
        bool operator==(const shown&) const = default;
    };
    std::deque<std::optional<std::string>> answers;
    std::vector<shown> showings;

protected:
    std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                   const std::string& file_name) override {
        showings.push_back({title, filter, file_name});
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

TEST(FileDialog, WhatACommandDoesNotSetStaysAsThePreviousOneLeftIt) {
    scripted_dialog dialog;
    dialog.answers = {std::nullopt, "/data/cast1.dat", std::nullopt};

    // A device-file chooser, cancelled: its title and filter stay.
    dialog.set_title("Choose Device File");
    dialog.set_filter("Device Files (*.dev)|*.DEV|All Files|*.*");
    EXPECT_EQ(dialog.run(), std::nullopt);
    // The next command sets only its title.
    dialog.set_title("Open ac file");
    EXPECT_EQ(dialog.run(), "/data/cast1.dat");
    // A command that sets nothing shows the last title and the chosen file.
    EXPECT_EQ(dialog.run(), std::nullopt);

    const std::vector<scripted_dialog::shown> expected = {
        {"Choose Device File", "Device Files (*.dev)|*.DEV|All Files|*.*", ""},
        {"Open ac file", "Device Files (*.dev)|*.DEV|All Files|*.*", ""},
        {"Open ac file", "Device Files (*.dev)|*.DEV|All Files|*.*", "/data/cast1.dat"},
    };
    EXPECT_EQ(dialog.showings, expected);
}

TEST(FileDialog, StartsWithAllFilesAndNoName) {
    scripted_dialog dialog;
    dialog.answers = {std::nullopt};
    dialog.run();
    ASSERT_EQ(dialog.showings.size(), 1u);
    EXPECT_EQ(dialog.showings[0], (scripted_dialog::shown{"", "All Files (*.*)|*.*", ""}));
}

TEST(FileDialog, ACancelledDialogKeepsTheProposedName) {
    scripted_dialog dialog;
    dialog.answers = {std::nullopt};
    dialog.set_file_name("hyp_7_20100318140509.dat");
    EXPECT_EQ(dialog.run(), std::nullopt);
    EXPECT_EQ(dialog.file_name(), "hyp_7_20100318140509.dat");
}

TEST(FileDialog, AChosenPathBecomesTheFileName) {
    scripted_dialog dialog;
    dialog.answers = {"/data/renamed.dat"};
    dialog.set_file_name("hyp_7_20100318140509.dat");
    EXPECT_EQ(dialog.run(), "/data/renamed.dat");
    EXPECT_EQ(dialog.file_name(), "/data/renamed.dat");
}

// Three commands on one shared dialog, as the main window runs them.
TEST(FileDialog, ANameIsOfferedOnlyToThePurposeThatChoseItOrTheCommandThatProposedIt) {
    scripted_dialog dialog;
    dialog.answers = {"/meters/ac9.dev", std::nullopt, "/casts/cast1.dat", std::nullopt, std::nullopt};

    dialog.set_title("Choose Device File");
    ASSERT_EQ(dialog.run("device_file"), "/meters/ac9.dev");
    // Another purpose does not see the device file...
    dialog.set_title("Open ac file");
    EXPECT_EQ(dialog.run("open_data"), std::nullopt);
    EXPECT_EQ(dialog.file_name(), "") << "the unrelated name is forgotten, also on cancel";
    // ...its own choice it sees again.
    ASSERT_EQ(dialog.run("open_data"), "/casts/cast1.dat");
    EXPECT_EQ(dialog.run("open_data"), std::nullopt);
    // A name the command proposes is offered whatever came before.
    dialog.set_file_name("proposed.dat");
    EXPECT_EQ(dialog.run("open_ctd"), std::nullopt);

    ASSERT_EQ(dialog.showings.size(), 5u);
    const char* offered[] = {"", "", "", "/casts/cast1.dat", "proposed.dat"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dialog.showings[i].file_name, offered[i]) << "showing " << i;
}

TEST(FileDialog, EachPurposeStartsInTheFolderOfItsLastChoiceAlsoAfterARestart) {
    fakes::memory_settings_store store;
    {
        scripted_dialog dialog;
        dialog.remember_folders_in(&store);
        dialog.answers = {"/casts/2026/cast1.dat", "/meters/ac9.dev"};
        ASSERT_TRUE(dialog.run("open_data"));
        ASSERT_TRUE(dialog.run("device_file"));
    }
    EXPECT_EQ(store.string_value("lastdir_open_data"), "/casts/2026");
    EXPECT_EQ(store.string_value("lastdir_device_file"), "/meters");

    // The next run of the program: a new dialog on the same store.
    scripted_dialog dialog;
    dialog.remember_folders_in(&store);
    struct case_ {
        const char* name;
        const char* purpose;
        const char* proposed;  // nullptr: nothing set
        const char* offered;
    };
    const case_ cases[] = {
        {"nothing proposed: the folder alone", "open_data", nullptr, "/casts/2026/"},
        {"a bare name goes into the folder", "open_data", "cast1_corrected.dat", "/casts/2026/cast1_corrected.dat"},
        {"a name with a folder keeps it", "open_data", "/elsewhere/x.dat", "/elsewhere/x.dat"},
        {"each purpose its own folder", "device_file", nullptr, "/meters/"},
        {"a purpose never chosen: as proposed", "open_ctd", "ctd.txt", "ctd.txt"},
        {"no purpose keeps nothing", "", "plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) {
        if (c.proposed) dialog.set_file_name(c.proposed);
        dialog.answers = {std::nullopt};
        dialog.run(c.purpose);
        EXPECT_EQ(dialog.showings.back().file_name, c.offered) << c.name;
    }
    EXPECT_EQ(store.writes.size(), 2u) << "cancelled dialogs remember nothing";
}

TEST(FileDialog, ARootFolderIsRememberedAsTheRoot) {
    fakes::memory_settings_store store;
    scripted_dialog dialog;
    dialog.remember_folders_in(&store);
    dialog.answers = {"/top.dat", std::nullopt};
    dialog.run("open_data");
    EXPECT_EQ(store.string_value("lastdir_open_data"), "/");
    dialog.run("open_data");
    EXPECT_EQ(dialog.showings.back().file_name, "/top.dat");
}

}  // namespace
}  // namespace brinmar
