/*
 * Tests the data view panel on a main window fixture: the selected-data list (SG_List), its
 * command buttons, which save commands are enabled, and how rows highlighted by the user drive
 * removing and saving. Tests open synthetic data sets with ramp_data_set, add picks with
 * main.select_line and main.select_range, and read list cells through list_cell. The highlighting
 * fixture fills the list with four picks and clicks cells in the list's viewport to highlight
 * rows.
 */
#include "qt/windows/views/data_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <string>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "view_test_fixture.h"

namespace brinmar::qt {
namespace {

using data_view_test = views_on_a_main_window;

// Three columns of width 125 and no row numbers; of the six commands, B_STD exists but is hidden.
TEST_F(data_view_test, lays_out_the_list_and_the_commands_as_designed) {
    QTableWidget& list = *data_panel.widgets.SG_List;
    EXPECT_EQ(list.columnCount(), 3);
    const char* headers[] = {"Spectra Shown:", "Time:", "Depth:"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.horizontalHeaderItem(column)->text(), headers[column]) << "column " << column;
        EXPECT_EQ(list.columnWidth(column), 125) << "column " << column;
    }
    EXPECT_FALSE(list.verticalHeader()->isVisible()) << "no row numbers";

    const struct {
        const char* name;
        const char* caption;
        bool shown;
    } buttons[] = {
        {"B_SaveSelected", "Save Selected Range", true}, {"B_RemoveSelected", "Remove Selected Data", true},
        {"B_RemoveAll", "Remove All", true},             {"B_SaveWater", "Save As Water File", true},
        {"B_SaveDev", "Save As Dev File", true},         {"B_STD", "Plot Standard Deviation", false},
    };
    for (const auto& b : buttons) {
        auto* button = data_panel.findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption) << b.name;
        // isHidden rather than isVisible, because the panel need not be on screen for a button to
        // count as shown.
        EXPECT_EQ(!button->isHidden(), b.shown) << b.name;
    }
    EXPECT_EQ(data_panel.widgets.L_Note->text(), "Note:  When you save data, both a and c channels are saved.");
}

// The three save commands follow whether the list has picks; Remove All leaves one blank row, not
// zero rows, and the save commands go off again.
TEST_F(data_view_test, the_save_commands_are_offered_exactly_while_the_list_has_picks) {
    open(ramp_data_set(20));
    for (QPushButton* save : {data_panel.widgets.B_SaveSelected, data_panel.widgets.B_SaveWater,
                              data_panel.widgets.B_SaveDev})
        EXPECT_FALSE(save->isEnabled()) << save->objectName().toStdString() << " with an empty list";

    main.select_line(true, 4);
    for (QPushButton* save : {data_panel.widgets.B_SaveSelected, data_panel.widgets.B_SaveWater,
                              data_panel.widgets.B_SaveDev})
        EXPECT_TRUE(save->isEnabled()) << save->objectName().toStdString() << " with a pick";

    QTest::mouseClick(data_panel.widgets.B_RemoveAll, Qt::LeftButton);
    EXPECT_EQ(data_panel.widgets.SG_List->rowCount(), 1) << "one blank row";
    EXPECT_EQ(list_cell(0, 0), "");
    EXPECT_FALSE(data_panel.widgets.B_SaveSelected->isEnabled());
}

class highlighting : public data_view_test {
protected:
    void SetUp() override {
        open(ramp_data_set(40));
        main.select_line(true, 3);
        main.select_line(false, 17);
        main.select_line(true, 30);
        main.select_range(true, 10, 15);
        windows->sync(main);
        list().show();
    }

    QTableWidget& list() { return *data_panel.widgets.SG_List; }
    // Cell centre in viewport coordinates, which is what a click sent to the viewport expects.
    QPoint centre_of(int row, int column) { return list().visualItemRect(list().item(row, column)).center(); }
    void click_cell(int row, int column, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, keys, centre_of(row, column));
    }
};

TEST_F(highlighting, remove_selected_data_removes_the_rows_the_user_highlighted) {
    click_cell(1, 0);
    click_cell(3, 2, Qt::ShiftModifier);
    QTest::mouseClick(data_panel.widgets.B_RemoveSelected, Qt::LeftButton);

    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list_cell(0, 0), "Line 3");
    EXPECT_EQ(data_panel.plot().channel_count(), 2) << "the spectra of the remaining row";
}

TEST_F(highlighting, without_a_highlighted_rectangle_the_current_row_counts_alone) {
    click_cell(2, 1);
    QTest::mouseClick(data_panel.widgets.B_RemoveSelected, Qt::LeftButton);

    ASSERT_EQ(list().rowCount(), 3);
    EXPECT_EQ(list_cell(0, 0), "Line 3");
    EXPECT_EQ(list_cell(1, 0), "Line 17");
    EXPECT_EQ(list_cell(2, 0), "Lines 10 - 15");
}

// data_file is set so the proposed name derives from it: cast01.dat with the chunk name becomes
// cast01_chunk.dat. The old file is removed first so that exists proves this run wrote it.
TEST_F(highlighting, save_selected_range_writes_the_records_of_the_highlighted_rows) {
    main.data->data_file = "cast01.dat";
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "qt_data_view";
    std::filesystem::create_directories(folder);
    const std::filesystem::path chunk = folder / "chunk.dat";
    std::filesystem::remove(chunk);
    // The fake save dialog answers with this path when asked.
    data_save_dialog.answers.push_back(chunk.string());

    click_cell(2, 0);
    click_cell(3, 0, Qt::ShiftModifier);
    QTest::mouseClick(data_panel.widgets.B_SaveSelected, Qt::LeftButton);

    EXPECT_EQ(data_save_dialog.proposed, std::vector<std::string>{"cast01_chunk.dat"});
    EXPECT_TRUE(std::filesystem::exists(chunk));
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(highlighting, the_selected_data_window_shows_the_picks) {
    QWidget& window = *windows->selected_data_window();
    ASSERT_TRUE(window.isVisible());
    click_cell(0, 0);
    click_cell(1, 2, Qt::ShiftModifier);
    EXPECT_EQ(list_cell(3, 0), "Lines 10 - 15");
    // A range pick shows the span of its records' times in the second column.
    EXPECT_EQ(list_cell(3, 1), "10000.000000 - 15000.000000");
    EXPECT_EQ(list_cell(3, 2), "n/a");
    screenshot(window, "selected_data_window");
}

}  // namespace
}  // namespace brinmar::qt
