/*
 * Tests qt_settings_store against real INI files in a temporary directory that the fixture creates
 * for each test and deletes afterwards. Integers and strings are kept as separate kinds under one
 * key: a write of either kind replaces the other, and a value reads back only as the kind it was
 * written as. Reads never create files; the first write creates the file and its folders. The path
 * comes from an environment variable at construction or else from a per-user default. A failed
 * write returns false and leaves a location and the system's reason, which session_settings_store
 * turns into a single message while keeping the session's values in effect.
 */
#include "qt/adapters/qt_settings_store.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "app/session_settings_store.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

class settings_store_test : public ::testing::Test {
protected:
    // Every path the tests use lies inside dir_, so nothing outside it is touched.
    QString file(const char* name = "settings.ini") const { return dir_.filePath(QString::fromLatin1(name)); }

    void write_file(const QString& path, const char* text) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    // A fresh directory for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(settings_store_test, integers_read_back_as_integers_only) {
    // The int32 extremes check that no value is narrowed or wrapped on the way through the file.
    const std::int32_t values[] = {0, 1, -1, 21, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    qt_settings_store store(file());
    for (const auto value : values) {
        ASSERT_TRUE(store.write_int("ctd_pres", value)) << value;
        // Each read uses a new store, so the value must come from the file, not from the writing
        // object.
        EXPECT_EQ(qt_settings_store(file()).read_int("ctd_pres"), value) << value;
        EXPECT_EQ(qt_settings_store(file()).read_string("ctd_pres"), std::nullopt) << value;
    }
}

TEST_F(settings_store_test, strings_read_back_as_strings_only) {
    // Strings that look like numbers, and strings with INI-significant characters, Qt's @String(
    // prefix, padding, quotes or non-ASCII text, must all read back unchanged.
    const char* values[] = {
        "",  "5",  "-12", "/home/me/meter 1.dev", "C:\\Meters\\ac-s 123.dev", "a, b, c", "@String(x)",
        "  padded  ", "\"quoted\"", "ünïcode Ω", "semi;colon = equals # hash",
    };
    qt_settings_store store(file());
    for (const std::string value : values) {
        ASSERT_TRUE(store.write_string("devfile", value)) << value;
        EXPECT_EQ(qt_settings_store(file()).read_string("devfile"), value) << value;
        // Even "5" and "-12", once written as strings, do not read as integers.
        EXPECT_EQ(qt_settings_store(file()).read_int("devfile"), std::nullopt) << value;
    }
}

// Writing one kind under a key removes the other kind, in both directions.
TEST_F(settings_store_test, a_write_replaces_the_value_of_the_other_type) {
    qt_settings_store store(file());
    ASSERT_TRUE(store.write_int("tab_index", 1));
    ASSERT_TRUE(store.write_string("tab_index", "one"));
    EXPECT_EQ(store.read_int("tab_index"), std::nullopt);
    EXPECT_EQ(store.read_string("tab_index"), "one");

    ASSERT_TRUE(store.write_int("tab_index", 2));
    EXPECT_EQ(store.read_int("tab_index"), 2);
    EXPECT_EQ(store.read_string("tab_index"), std::nullopt);
}

TEST_F(settings_store_test, values_keep_their_names_apart) {
    qt_settings_store store(file());
    ASSERT_TRUE(store.write_int("ctd_time", 1));
    ASSERT_TRUE(store.write_int("ctd_temp", 3));
    ASSERT_TRUE(store.write_string("devfile", "a.dev"));
    ASSERT_TRUE(store.write_string("repeatdir", "/data"));
    EXPECT_EQ(store.read_int("ctd_time"), 1);
    EXPECT_EQ(store.read_int("ctd_temp"), 3);
    EXPECT_EQ(store.read_string("devfile"), "a.dev");
    EXPECT_EQ(store.read_string("repeatdir"), "/data");
    // A key that was never written reads as nothing.
    EXPECT_EQ(store.read_int("commport"), std::nullopt);
}

TEST_F(settings_store_test, hand_edited_integers_that_do_not_parse_read_as_nothing) {
    // read_int looks in the integers section as written here, and must accept only whole text that
    // is a valid int32.
    write_file(file(),
               "[integers]\n"
               "good=42\n"
               "negative=-7\n"
               "letters=abc\n"
               "trailing=5x\n"
               "fraction=2.5\n"
               "too_big=2147483648\n"
               "empty=\n");
    qt_settings_store store(file());
    struct case_ {
        const char* name;
        std::optional<std::int32_t> expected;
    };
    // too_big is 2147483648, one past the int32 maximum; "5x" and "2.5" parse only in part, and an
    // empty value has nothing to parse, so all of these read as nothing.
    const case_ cases[] = {{"good", 42},          {"negative", -7},         {"letters", std::nullopt},
                           {"trailing", std::nullopt}, {"fraction", std::nullopt}, {"too_big", std::nullopt},
                           {"empty", std::nullopt},    {"missing", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(store.read_int(c.name), c.expected) << c.name;
}

TEST_F(settings_store_test, reading_a_missing_store_gives_nothing_and_creates_nothing) {
    // A store whose file and folder do not exist reads as empty and leaves the folder uncreated.
    qt_settings_store store(file("absent/settings.ini"));
    EXPECT_EQ(store.read_int("tab_index"), std::nullopt);
    EXPECT_EQ(store.read_string("devfile"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(file("absent")));
}

TEST_F(settings_store_test, the_first_write_creates_the_store_and_its_folder) {
    // Both missing folder levels are made by the first write.
    qt_settings_store store(file("new/folder/settings.ini"));
    ASSERT_TRUE(store.write_string("devfile", "x.dev"));
    EXPECT_TRUE(QFileInfo::exists(file("new/folder/settings.ini")));
}

TEST_F(settings_store_test, the_environment_names_the_file) {
    const QString path = file("from_environment.ini");
    // The variable is set only around construction, so the path is fixed when the store is built.
    // It is unset again so it does not reach later tests.
    setenv(qt_settings_store::path_variable, path.toUtf8().constData(), 1);
    qt_settings_store store;
    unsetenv(qt_settings_store::path_variable);

    EXPECT_EQ(store.path(), path);
    ASSERT_TRUE(store.write_int("commport", 4));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(qt_settings_store(path).read_int("commport"), 4);
}

TEST_F(settings_store_test, without_the_environment_the_per_user_file_is_used) {
    unsetenv(qt_settings_store::path_variable);
    qt_settings_store store;
    // Without the variable the store uses default_path, which ends in the per-user Brinmar.ini.
    EXPECT_EQ(store.path(), qt_settings_store::default_path());
    EXPECT_TRUE(store.path().endsWith(QStringLiteral("Brinmar/Brinmar.ini"))) << store.path().toStdString();
}

TEST_F(settings_store_test, writes_that_cannot_reach_the_file_return_false) {
    // A path below a regular file can be created by nobody, not even root.
    const QString blocker = file("plain_file");
    write_file(blocker, "not a folder");
    qt_settings_store store(blocker + QStringLiteral("/settings.ini"));
    EXPECT_FALSE(store.write_string("devfile", "x.dev"));
    EXPECT_FALSE(store.write_int("tab_index", 1));
    EXPECT_EQ(store.read_string("devfile"), std::nullopt);
    // Where, and why, as the system says it.
    EXPECT_EQ(store.location(), (blocker + QStringLiteral("/settings.ini")).toStdString());
    // The reason is the system's text for ENOTDIR, because a path component is a regular file.
    EXPECT_EQ(store.write_failure_reason(), std::generic_category().message(ENOTDIR));
}

// The program's own store on a file that cannot be written: one message
// with the path and the reason, then the session's values, and no second
// message from any later write.
TEST_F(settings_store_test, an_unwritable_file_is_said_once_and_the_session_goes_on) {
    const QString blocker = file("plain_file");
    write_file(blocker, "not a folder");
    qt_settings_store kept(blocker + QStringLiteral("/settings.ini"));
    fakes::scripted_message_boxes boxes;
    // The session store wraps the failing file store and the fake message boxes. The callback
    // supplies the location and reason used in its message.
    session_settings_store store(kept, boxes, [&kept] { return std::pair{kept.location(), kept.write_failure_reason()}; });
    // Writes report success even though the file cannot be written, so callers carry on with the
    // session.
    EXPECT_TRUE(store.write_int("tab_index", 1));
    EXPECT_TRUE(store.write_string("devfile", "x.dev"));
    EXPECT_TRUE(store.write_int("tab_index", 2));
    // Three failing writes produce a single message.
    ASSERT_EQ(boxes.showings.size(), 1u);
    EXPECT_EQ(boxes.showings[0].text, "Unable to write the settings file " + kept.location() + ": " +
                                          std::generic_category().message(ENOTDIR) +
                                          ".\n\nBrinmar runs on its default settings for this session; what you "
                                          "change is not kept.");
    EXPECT_EQ(boxes.showings[0].title, "Settings Not Saved");
    // Reads return the session's last values, 2 rather than 1, although the file holds nothing.
    EXPECT_EQ(store.read_int("tab_index"), 2);
    EXPECT_EQ(store.read_string("devfile"), "x.dev");
    EXPECT_EQ(store.read_string("portname"), std::nullopt) << "a default";
}

}  // namespace
}  // namespace brinmar::qt
