#include "ui/qt/qt_file_dialogs.h"

#include <optional>
#include <string>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "gui_driver.h"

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

}  // namespace
}  // namespace brinmar::qt
