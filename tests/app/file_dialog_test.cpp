#include "ui/file_dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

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

}  // namespace
}  // namespace brinmar
