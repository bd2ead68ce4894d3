#include "app/ctd_column_chooser.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui_fakes.h"
#include "instrument/failure.h"

namespace brinmar {
namespace {

using fakes::memory_settings_store;
using fakes::scripted_message_boxes;

// Two header lines, then 120 data lines of five fields that start with
// blanks: time, pressure, temperature, conductivity, salinity.
std::string five_column_cast() {
    std::string text = "Time Pres Temp Cond Saln\n  s dbar C S/m psu\n";
    for (int i = 0; i < 120; ++i) text += "   " + std::to_string(1000 + i) + "  2.5  14.20  4.1  34.50\n";
    return text;
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

std::string invalid_message(const char* name, unsigned found) {
    return std::string("The ") + name + " column has an invalid value.  I find only " + std::to_string(found) +
           " columns.";
}

struct columns {
    std::int32_t time, pres, temp, saln;
    bool operator==(const columns&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const columns& c) {
        return os << "{time " << c.time << ", pres " << c.pres << ", temp " << c.temp << ", saln " << c.saln << "}";
    }
};

columns columns_of(const reg& r) { return {r.ctd_time, r.ctd_pres, r.ctd_temp, r.ctd_saln}; }

class CtdColumnChooser : public ::testing::Test {
protected:
    // Writes `text` to a file of the test's own and returns its path.
    std::string write_file(const std::string& name, const std::string& text) {
        const auto dir = std::filesystem::path(::testing::TempDir()) /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Shows the chooser on `text`, types the four edits and presses OK.
    void choose(const std::string& text, const char* time, const char* pres, const char* temp, const char* saln) {
        dialog.file_name = write_file("cast.txt", text);
        dialog.FormShow();
        dialog.E_timecol = time;
        dialog.E_prescol = pres;
        dialog.E_tempcol = temp;
        dialog.E_salncol = saln;
        dialog.B_OKClick();
    }

    reg settings;
    memory_settings_store store;
    scripted_message_boxes boxes;
    TF_LoadCTD dialog{settings, store, boxes};
};

TEST_F(CtdColumnChooser, ChecksTheColumnsAgainstTheFieldsOfTheFile) {
    // On five_column_cast, N is 5. Columns are checked in the order
    // temperature, pressure, salinity, time, and the message names the last
    // invalid one.
    struct {
        const char* name;
        const char* time;
        const char* pres;
        const char* temp;
        const char* saln;
        const char* invalid;  // nullptr: accepted
        columns stored;
    } cases[] = {
        {"salinity in the fifth column", "1", "2", "3", "5", nullptr, {1, 2, 3, 5}},
        {"any order", "5", "4", "1", "2", nullptr, {5, 4, 1, 2}},
        {"blanks around, plus sign", " 4", "2 ", "+3", "5", nullptr, {4, 2, 3, 5}},
        // Read whole: "2nd" is no column 2, "3x" no column 3.
        {"trailing text", "1", "2nd", "3", "5", "Pressure", {}},
        {"a letter after the digit", "1", "2", "3x", "5", "Temperature", {}},
        {"salinity 6", "1", "2", "3", "6", "Salinity", {}},
        {"temperature 0 and time 9", "9", "2", "0", "5", "Time", {}},
        {"temperature 0 alone", "1", "2", "0", "5", "Temperature", {}},
        {"pressure and temperature", "1", "6", "7", "5", "Pressure", {}},
        {"temperature and salinity", "1", "2", "9", "0", "Salinity", {}},
        {"empty time", "", "2", "3", "5", "Time", {}},
        {"letters for pressure", "1", "p", "3", "5", "Pressure", {}},
        {"negative time", "-1", "2", "3", "5", "Time", {}},
        // 2^32 + 1 would wrap round to column 1.
        {"beyond the unsigned range", "1", "2", "3", "4294967297", "Salinity", {}},
        // -(2^32 - 1) would wrap round to column 1.
        {"negative beyond the int range", "-4294967295", "2", "3", "5", "Time", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings = reg{};
        settings.ctd_time = 7;
        settings.ctd_pres = 8;
        settings.ctd_temp = 9;
        settings.ctd_saln = 10;
        store = memory_settings_store{};
        boxes = scripted_message_boxes{};
        choose(five_column_cast(), c.time, c.pres, c.temp, c.saln);
        if (c.invalid) {
            EXPECT_TRUE(dialog.showing());
            ASSERT_EQ(boxes.showings.size(), 1u);
            EXPECT_EQ(boxes.showings[0],
                      (scripted_message_boxes::shown{invalid_message(c.invalid, 5), "", ui::button::ok}));
            EXPECT_EQ(columns_of(settings), (columns{7, 8, 9, 10}));
            EXPECT_TRUE(store.writes.empty());
        } else {
            EXPECT_EQ(dialog.ModalResult(), mr_ok);
            EXPECT_TRUE(boxes.showings.empty());
            EXPECT_EQ(columns_of(settings), c.stored);
            reg reloaded;
            reloaded.load(store);
            EXPECT_EQ(columns_of(reloaded), c.stored) << "the columns must be saved";
        }
    }
}

TEST_F(CtdColumnChooser, CountsFieldsSeparatedByRunsOfBlanksAndTabs) {
    struct {
        const char* name;
        const char* line;
        unsigned count;
    } cases[] = {
        {"blanks", "1 2 3", 3},
        {"trailing tab", "1\t2\t3\t", 3},
        {"blanks at both ends", "  1  2  ", 2},
        {"mixed run", "1 \t \t2", 2},
        {"commas are no separators", "1,2,3", 1},
        {"one field", "x", 1},
        {"empty line", "", 1},
        {"only blanks and tabs", " \t ", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(TF_LoadCTD::column_count(c.line), c.count) << c.name;
}

TEST_F(CtdColumnChooser, TheNinetyNinthLineIsTheOneCounted) {
    // Lines 1-98 have two fields, line 99 four, later lines six.
    const std::string text = repeated("a b\n", 98) + "a b c d\n" + repeated("a b c d e f\n", 20);
    choose(text, "1", "2", "3", "5");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 4));
}

TEST_F(CtdColumnChooser, AFileEndingBeforeTheNinetyNinthLineHasItsLastLineCounted) {
    choose("time pres temp\n1 2 3 4 5\n1 2 3 4 5\n", "1", "2", "3", "5");
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(columns_of(settings), (columns{1, 2, 3, 5}));

    choose("time pres temp\n1 2 3 4 5\n1 2 3 4 5\n", "1", "2", "3", "6");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 5));

    // 99 lines: the last line is the 99th, counted either way.
    boxes.showings.clear();
    choose(repeated("a b\n", 98) + "a b c d\n", "1", "2", "3", "5");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 4));

    boxes.showings.clear();
    choose("", "1", "1", "1", "2");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 1)) << "an empty file: one empty line";
}

// "I find only 1 columns" would puzzle whoever chose a spreadsheet's
// export: the box says the columns are comma-separated, where, and what to do.
TEST_F(CtdColumnChooser, ACommaSeparatedFileIsSaidToBeOne) {
    const std::string what_to_do =
        "; Brinmar reads CTD columns separated by blanks or tabs.  Save the file with tabs between its columns (a "
        "spreadsheet's \"Text (Tab delimited)\") and load it again.";
    choose("Time,Pres,Temp,Cond,Saln\n1000,1.5,14.25,40,33.5\n2000,2.5,14.5,41,33.75\n", "1", "2", "3", "5");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, dialog.file_name + ", line 3: the columns are separated by commas" + what_to_do);
    EXPECT_EQ(boxes.showings[0].title, "");
    EXPECT_NE(dialog.ModalResult(), mr_ok) << "the dialog stays open";
    EXPECT_EQ(columns_of(settings), (columns{1, 2, 3, 5}));

    // A long file has its 99th line counted, and named.
    boxes.showings.clear();
    choose("Time;Pres;Temp\n" + repeated("1000;1.5;14.25\n", 120), "1", "2", "3", "5");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, dialog.file_name + ", line 99: the columns are separated by semicolons" + what_to_do);

    // Blank-separated files with too few columns keep the usual message.
    boxes.showings.clear();
    choose("1000 1.5\n", "1", "2", "3", "5");
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 2));
}

TEST_F(CtdColumnChooser, ThePreviewHoldsTheFirstHundredLinesPaddedWithEmptyOnes) {
    dialog.file_name = write_file("short.txt", "Time Pres\r\n 1 2\r\n\tlast without line end");
    dialog.FormShow();
    std::vector<std::string> expected(100);
    expected[0] = "Time Pres";
    expected[1] = " 1 2";
    expected[2] = "\tlast without line end";
    EXPECT_EQ(dialog.RichEdit1, expected);

    dialog.file_name = write_file("long.txt", five_column_cast());
    dialog.FormShow();
    ASSERT_EQ(dialog.RichEdit1.size(), 100u);
    EXPECT_EQ(dialog.RichEdit1[0], "Time Pres Temp Cond Saln");
    EXPECT_EQ(dialog.RichEdit1[99], "   1097  2.5  14.20  4.1  34.50") << "the 100th line of the file";
}

TEST_F(CtdColumnChooser, CrLfLineEndsAreNoFields) {
    // A blank before CR LF must not make CR a sixth field.
    choose(repeated("1 2 3 4 5 \r\n", 120), "1", "2", "3", "5");
    EXPECT_EQ(dialog.ModalResult(), mr_ok);
    EXPECT_EQ(dialog.RichEdit1[98], "1 2 3 4 5 ");
}

TEST_F(CtdColumnChooser, ALineLongerThanOneReadFillsTwoPreviewLines) {
    // Line 1 takes two reads, so the 99th read is line 98 (two fields), not
    // line 99 (four).
    const std::string text = std::string(5000, 'x') + "\n" + repeated("a b\n", 97) + "a b c d\n" +
                             repeated("a b c d e f\n", 20);
    choose(text, "1", "2", "3", "5");
    EXPECT_EQ(dialog.RichEdit1[0], std::string(4095, 'x'));
    EXPECT_EQ(dialog.RichEdit1[1], std::string(905, 'x'));
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, invalid_message("Salinity", 2));
}

TEST_F(CtdColumnChooser, EachShowingProposesTheStoredColumns) {
    settings.ctd_time = 4;
    settings.ctd_pres = 6;
    settings.ctd_temp = 7;
    settings.ctd_saln = 8;
    dialog.file_name = write_file("cast.txt", five_column_cast());
    dialog.E_timecol = dialog.E_prescol = dialog.E_tempcol = dialog.E_salncol = "typed before";
    dialog.FormShow();
    EXPECT_EQ(dialog.E_timecol, "4");
    EXPECT_EQ(dialog.E_prescol, "6");
    EXPECT_EQ(dialog.E_tempcol, "7");
    EXPECT_EQ(dialog.E_salncol, "8");
}

TEST_F(CtdColumnChooser, CancelChangesNothing) {
    dialog.file_name = write_file("cast.txt", five_column_cast());
    dialog.FormShow();
    dialog.E_timecol = "2";
    dialog.E_salncol = "4";
    dialog.B_CancelClick();
    EXPECT_EQ(dialog.ModalResult(), mr_cancel);
    EXPECT_EQ(columns_of(settings), (columns{1, 2, 3, 5}));
    EXPECT_TRUE(store.writes.empty());

    dialog.FormShow();
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(dialog.E_timecol, "1");
    EXPECT_EQ(dialog.E_salncol, "5");
}

TEST_F(CtdColumnChooser, AcceptedColumnsAreProposedNextTime) {
    choose(five_column_cast(), "2", "3", "4", "1");
    ASSERT_EQ(dialog.ModalResult(), mr_ok);
    dialog.FormShow();
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(dialog.E_timecol, "2");
    EXPECT_EQ(dialog.E_prescol, "3");
    EXPECT_EQ(dialog.E_tempcol, "4");
    EXPECT_EQ(dialog.E_salncol, "1");
}

TEST_F(CtdColumnChooser, AFileThatCannotBeOpenedFailsAfterTheEditsAreFilled) {
    settings.ctd_saln = 4;
    dialog.file_name = (std::filesystem::path(::testing::TempDir()) / "no such dir" / "cast.txt").string();
    dialog.RichEdit1 = {"from the last showing"};
    try {
        dialog.FormShow();
        FAIL() << "no failure";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to open file.");
    }
    EXPECT_TRUE(dialog.RichEdit1.empty());
    EXPECT_EQ(dialog.E_salncol, "4");
}

TEST_F(CtdColumnChooser, ASettingsStoreThatRefusesLeavesTheDialogOpenWithTheColumnsInMemory) {
    store.writable = false;
    try {
        choose(five_column_cast(), "2", "3", "4", "1");
        FAIL() << "no failure";
    } catch (const failure& f) {
        EXPECT_STREQ(f.what(), "Unable to write to registry!");
    }
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(columns_of(settings), (columns{2, 3, 4, 1}));
    EXPECT_TRUE(boxes.showings.empty());
}

// The time column's unit: milliseconds unless seconds were chosen, stored
// with the columns by an accepted OK, proposed again by the next showing,
// and left alone by a refused OK or Cancel.
TEST_F(CtdColumnChooser, TheTimeUnitIsChosenStoredAndProposedAgain) {
    dialog.file_name = write_file("cast.txt", five_column_cast());
    dialog.FormShow();
    EXPECT_EQ(dialog.PD_TimeUnit.Items, (std::vector<std::string>{"ms", "s"}));
    EXPECT_EQ(dialog.PD_TimeUnit.ItemIndex, 0) << "milliseconds, as CTD files were read before the choice";

    const struct {
        const char* name;
        const char* saln;  // "9": refused, no such column
        bool cancel;
        int chosen;
        std::int32_t stored;
    } cases[] = {
        {"seconds accepted", "5", false, 1, 1},
        {"milliseconds accepted", "5", false, 0, 0},
        {"seconds with a column refused", "9", false, 1, 0},
        {"seconds cancelled", "5", true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.ctd_time_unit = 0;
        store.values.erase("ctd_time_unit");
        dialog.FormShow();
        dialog.E_salncol = c.saln;
        dialog.PD_TimeUnit.ItemIndex = c.chosen;
        if (c.cancel)
            dialog.B_CancelClick();
        else
            dialog.B_OKClick();
        EXPECT_EQ(settings.ctd_time_unit, c.stored);
        const bool saved = !c.cancel && c.saln[0] == '5';
        EXPECT_EQ(store.values.count("ctd_time_unit"), saved ? 1u : 0u);
        if (saved) {
            EXPECT_EQ(std::get<std::int32_t>(store.values.at("ctd_time_unit")), c.stored);
        }
        dialog.FormShow();
        EXPECT_EQ(dialog.PD_TimeUnit.ItemIndex, c.stored);
    }
}

}  // namespace
}  // namespace brinmar
