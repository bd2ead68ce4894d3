// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's MIME database, with Brinmar's kinds installed, tells the
// files Brinmar writes by their content, so that a file manager offers
// Brinmar for them: the data and processed files it writes and the raw
// captures of both models, while a text file of someone else's stays plain
// text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/data_set.h"
#include "data/raw_capture_import.h"
#include "scratch_directory.h"

namespace brinmar {
namespace {

const std::string examples = BRINMAR_EXAMPLES_DIR;

TEST(FileKinds, TheDesktopTellsBrinmarsFilesByTheirContent) {
    testing::scratch_directory dir;
    // The kinds as a package installs them, in a data folder of the test's own.
    const std::string share = dir.path("share");
    std::filesystem::create_directories(share + "/mime/packages");
    std::filesystem::copy_file(BRINMAR_MIME_XML, share + "/mime/packages/org.brinmar.Brinmar.xml");
    setenv("XDG_DATA_DIRS", (share + ":/usr/share").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.path("home").c_str(), 1);
    ASSERT_EQ(QProcess::execute("update-mime-database", {QString::fromStdString(share + "/mime")}), 0);

    HYP_Data data;
    import_raw_capture(examples + "/hyp_example.dev", examples + "/hyp_example.bin", data);
    // Names that say nothing: only the content can tell.
    data.write_raw_text(dir.path("cast.txt"));
    data.write_processed(dir.path("cast_processed.txt"), false, false);
    std::filesystem::copy_file(examples + "/hyp_example.bin", dir.path("hyp_capture"));
    std::filesystem::copy_file(examples + "/flt_example.bin", dir.path("flt_capture"));
    std::ofstream(dir.path("notes.txt")) << "Brinmar is a program.\n";

    const struct {
        const char* file;
        const char* kind;
    } cases[] = {
        {"cast.txt", "application/x-brinmar-data"},
        {"cast_processed.txt", "application/x-brinmar-data"},
        {"hyp_capture", "application/x-brinmar-capture"},
        {"flt_capture", "application/x-brinmar-capture"},
        {"notes.txt", "text/plain"},
    };
    const QMimeDatabase kinds;
    for (const auto& c : cases)
        EXPECT_EQ(kinds.mimeTypeForFile(QString::fromStdString(dir.path(c.file)), QMimeDatabase::MatchContent)
                      .name()
                      .toStdString(),
                  c.kind)
            << c.file;
}

}  // namespace
}  // namespace brinmar

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
