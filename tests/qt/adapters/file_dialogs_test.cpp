#include "qt/adapters/qt_file_dialogs.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "gui_driver.h"
#include "qt/adapters/qt_settings_store.h"

namespace brinmar::qt {
namespace {

using brinmar::testing::when_shown;

class file_dialogs_test : public ::testing::Test {
protected:
    std::string make_file(const char* name) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return QDir::toNativeSeparators(path).toStdString();
    }
    std::string path(const char* name) const {
        return QDir::toNativeSeparators(dir_.filePath(QString::fromLatin1(name))).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(file_dialogs_test, open_shows_title_and_translated_filter_and_returns_the_proposed_file) {
    const std::string chosen_file = make_file("meter.dev");
    qt_open_file_dialog dialog;
    dialog.set_title("Choose Device File");
    dialog.set_filter("Device Files (*.dev)|*.DEV|All Files|*.*");
    dialog.set_file_name(chosen_file);

    QString title;
    QStringList filters;
    when_shown<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        filters = d.nameFilters();
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(dialog.run(), chosen_file);
    EXPECT_EQ(dialog.file_name(), chosen_file);
    EXPECT_EQ(title, QStringLiteral("Choose Device File"));
    EXPECT_EQ(filters, QStringList({QStringLiteral("Device Files (*.dev *.DEV)"), QStringLiteral("All Files (*)")}));
}

TEST_F(file_dialogs_test, cancel_returns_nothing_and_keeps_the_proposed_name) {
    qt_open_file_dialog dialog;
    dialog.set_file_name(path("proposed.txt"));
    QString title;
    when_shown<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    EXPECT_EQ(dialog.run(), std::nullopt);
    EXPECT_EQ(dialog.file_name(), path("proposed.txt"));
    EXPECT_EQ(title, QStringLiteral("Open"));
}

TEST_F(file_dialogs_test, a_bare_name_opens_in_the_folder_the_dialog_last_showed) {
    const std::string first = make_file("first.txt");
    make_file("second.txt");
    qt_open_file_dialog dialog;
    dialog.set_file_name(first);
    when_shown<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
    ASSERT_EQ(dialog.run(), first);

    dialog.set_file_name("second.txt");
    when_shown<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
    EXPECT_EQ(dialog.run(), path("second.txt"));
}

TEST_F(file_dialogs_test, save_returns_a_new_file_without_asking) {
    qt_save_file_dialog dialog;
    dialog.set_file_name(path("new.txt"));
    QString title;
    when_shown<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(dialog.run(), path("new.txt"));
    EXPECT_EQ(title, QStringLiteral("Save As"));
}

TEST_F(file_dialogs_test, save_over_an_existing_file_asks_and_no_cancels) {
    struct case_ {
        const char* name;
        QMessageBox::StandardButton answer;
        std::optional<std::string> expected_suffix;
    };
    const std::string existing = make_file("existing.txt");
    const case_ cases[] = {{"yes replaces", QMessageBox::Yes, existing}, {"no cancels", QMessageBox::No, std::nullopt}};
    for (const auto& c : cases) {
        qt_save_file_dialog dialog;
        dialog.set_file_name(existing);
        QString question;
        when_shown<QFileDialog>([&](QFileDialog& d) {
            when_shown<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(c.answer)->click();
            });
            static_cast<QDialog&>(d).accept();
        });
        EXPECT_EQ(dialog.run(), c.expected_suffix) << c.name;
        EXPECT_EQ(question, QStringLiteral("existing.txt already exists.\nDo you want to replace it?")) << c.name;
    }
}

TEST_F(file_dialogs_test, folder_chooser_starts_in_the_folder_given_and_returns_the_choice) {
    qt_folder_chooser chooser;
    QString title;
    when_shown<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(chooser.choose("Select Directory", dir_.path().toStdString()),
              QDir::toNativeSeparators(dir_.path()).toStdString());
    EXPECT_EQ(title, QStringLiteral("Select Directory"));

    when_shown<QFileDialog>([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(chooser.choose("Select Directory", dir_.path().toStdString()), std::nullopt);
}

// The names the dialog's list shows, once it has read its folder.
QStringList listed_names(QFileDialog& d, int expected_count) {
    auto* list = d.findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr) return {QStringLiteral("<no list>")};
    const auto count = [list] { return list->model()->rowCount(list->rootIndex()); };
    // The folder is read on a thread of its own; wait for its entries.
    if (!QTest::qWaitFor([&] { return count() >= expected_count; })) ADD_FAILURE() << "the folder was never read";
    QStringList names;
    for (int row = 0; row < count(); ++row) names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
}

TEST_F(file_dialogs_test, save_lists_the_files_of_its_folder_that_its_filter_admits) {
    make_file("cast1.dat");
    make_file("cast2.DAT");
    make_file("notes.txt");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("old")));
    struct case_ {
        const char* name;
        const char* filter;
        QStringList listed;
    };
    const case_ cases[] = {
        {"every file", "All Files (*.*)|*.*", {"cast1.dat", "cast2.DAT", "notes.txt", "old"}},
        {"data files in either case", "Data Files|*.dat", {"cast1.dat", "cast2.DAT", "old"}},
    };
    for (const auto& c : cases) {
        qt_save_file_dialog dialog;
        dialog.set_filter(c.filter);
        dialog.set_file_name(path("new.dat"));
        QStringList listed;
        when_shown<QFileDialog>([&](QFileDialog& d) {
            listed = listed_names(d, static_cast<int>(c.listed.size()));
            d.reject();
        });
        dialog.run();
        EXPECT_EQ(listed, c.listed) << c.name;
    }
}

TEST_F(file_dialogs_test, a_dialog_starts_in_the_folder_of_its_purpose_after_a_restart) {
    QTemporaryDir settings_dir;
    const QString ini = settings_dir.filePath(QStringLiteral("Brinmar.ini"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("casts")));
    const std::string cast = path("casts/cast1.dat");
    {
        QFile(QString::fromStdString(cast)).open(QIODevice::WriteOnly);
    }
    {
        qt_settings_store store(ini);
        qt_open_file_dialog dialog;
        dialog.remember_folders_in(&store);
        dialog.set_file_name(cast);
        when_shown<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
        ASSERT_EQ(dialog.run("open_data"), cast);
    }

    // A new program: a new settings object and dialog on the same file.
    qt_settings_store store(ini);
    qt_open_file_dialog dialog;
    dialog.remember_folders_in(&store);
    QString started_in;
    when_shown<QFileDialog>([&](QFileDialog& d) {
        started_in = d.directory().absolutePath();
        d.reject();
    });
    dialog.run("open_data");
    EXPECT_EQ(started_in, QDir(dir_.filePath(QStringLiteral("casts"))).absolutePath());
}

}  // namespace
}  // namespace brinmar::qt
