/*
 * Tests exporting the time view's plot as image files and to the clipboard. The fixture serves a
 * plot_image_export on the time panel's plot, using the Qt save-file dialog adapter and a
 * recording failure report. Each save scripts the real QFileDialog, an overwrite QMessageBox where
 * one appears, and the image_size_dialog through nested when_shown handlers, all queued before the
 * plot's Save Image action is triggered. Files go to a QTemporaryDir, and contents reads them back
 * for checks.
 */
#include "qt/windows/views/plot_image_export.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qt/adapters/qt_file_dialogs.h"
#include "view_test_fixture.h"

namespace brinmar::qt {
namespace {

class plot_image_export_test : public views_on_a_main_window {
protected:
    // The body runs after all members are built, so exporter exists here and every test starts
    // with the plot's export actions served.
    plot_image_export_test() { exporter.serve(time_panel.plot()); }

    // "Save Image..." from the time view's menu: `name` typed in the folder
    // with filter entry `filter` chosen, then the size.
    void save_image(const QString& name, int filter, int width, int height) {
        // The size dialog handler is queued from inside the file dialog handler, before accepting,
        // so it is in place when the size dialog appears after the file dialog closes.
        brinmar::testing::when_shown<QFileDialog>([=, this](QFileDialog& d) {
            d.selectNameFilter(d.nameFilters().at(filter));
            testing::select_file(d, folder.filePath(name));
            brinmar::testing::when_shown<image_size_dialog>([=](image_size_dialog& size) {
                size.E_Width->setValue(width);
                size.E_Height->setValue(height);
                size.accept();
            });
            // Called through the QDialog base, where accept is public; the call is virtual, so the
            // file dialog's own accept still runs.
            static_cast<QDialog&>(d).accept();
        });
        time_panel.plot().save_image_action().trigger();
    }

    // An unreadable or missing file yields an empty array, so checks on it fail instead of
    // throwing.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    qt_save_file_dialog dialog;
    fakes::recording_failure_report failures;
    plot_image_export exporter{dialog, failures};
};

// Three saves into one folder: a PNG by name, a PDF by name despite the PNG filter, and a bare
// name with filter 2 that becomes time.svg.
TEST_F(plot_image_export_test, save_image_writes_png_pdf_and_svg_of_the_time_view_at_the_size_chosen) {
    open(ramp_data_set(40));
    ASSERT_TRUE(time_panel.plot().save_image_action().isEnabled()) << "the menu item is offered";

    save_image("time.png", 0, 640, 480);
    save_image("time.pdf", 0, 842, 595);  // the name decides, whatever the filter
    save_image("time", 2, 800, 500);      // no extension: the filter's format

    const QImage png(folder.filePath("time.png"));
    EXPECT_EQ(png.size(), QSize(640, 480));
    // Counts pixels that differ from the top-left corner, taken as the background colour.
    int drawn = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) drawn += png.pixel(x, y) != png.pixel(0, 0) ? 1 : 0;
    EXPECT_GT(drawn, 2000) << "axes, labels and points are drawn, not a blank picture";

    // A PDF page of 842 x 595 points.
    const QByteArray pdf = contents(folder.filePath("time.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // Captures the page width and height, in points, from the PDF's MediaBox entry.
    const auto media_box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"))
                               .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(media_box.hasMatch());
    EXPECT_DOUBLE_EQ(media_box.captured(1).toDouble(), 842.0);
    EXPECT_DOUBLE_EQ(media_box.captured(2).toDouble(), 595.0);

    // An SVG drawing of 800 x 500 pixels at 96 per inch: 211.67 x 132.29 mm.
    const QString svg = QString::fromUtf8(contents(folder.filePath("time.svg")));
    // Captures the root element's width and height attributes, given in millimetres.
    const auto root = QRegularExpression(QStringLiteral("<svg[^>]*\\swidth=\"([0-9.]+)mm\"[^>]*\\sheight=\"([0-9.]+)mm\""))
                          .match(svg);
    ASSERT_TRUE(root.hasMatch()) << svg.left(400).toStdString();
    EXPECT_NEAR(root.captured(1).toDouble(), 800 * 25.4 / 96, 0.01);
    EXPECT_NEAR(root.captured(2).toDouble(), 500 * 25.4 / 96, 0.01);
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 800 500\""))) << "user units are the pixels";
    EXPECT_TRUE(svg.contains(QStringLiteral("Time since first record"))) << "the axis title is text of the drawing";
    EXPECT_TRUE(svg.contains(QStringLiteral("Time Plot: a "))) << "an exported figure names its wavelengths";

    EXPECT_TRUE(failures.reports.empty());
    // Kept beside the screenshots, to be looked at.
    const QString kept = QStringLiteral(BRINMAR_SCREENSHOT_DIR "/time_view_export.pdf");
    QDir().mkpath(QStringLiteral(BRINMAR_SCREENSHOT_DIR));
    QFile::remove(kept);
    QFile::copy(folder.filePath("time.pdf"), kept);
    // Exactly three files: each save wrote one file and left nothing extra.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

// The proposed name comes from the plot's title; rejecting the size dialog cancels the export, so
// nothing is written.
TEST_F(plot_image_export_test, proposes_the_title_and_starts_from_the_size_on_screen) {
    open(ramp_data_set(10));
    QString proposed;
    QSize offered;
    brinmar::testing::when_shown<QFileDialog>([&](QFileDialog& d) {
        // value(0) gives an empty string if no file is preselected, which then fails the match
        // below.
        proposed = d.selectedFiles().value(0);
        testing::select_file(d, folder.filePath(QStringLiteral("picture.png")));
        brinmar::testing::when_shown<image_size_dialog>([&](image_size_dialog& size) {
            offered = QSize(size.E_Width->value(), size.E_Height->value());
            size.reject();
        });
        static_cast<QDialog&>(d).accept();
    });
    time_panel.plot().save_image_action().trigger();

    EXPECT_TRUE(QRegularExpression(QStringLiteral("/time_plot_a_[0-9.]+_nm_c_[0-9.]+_nm\\.png$")).match(proposed).hasMatch())
        << proposed.toStdString();
    EXPECT_EQ(offered, time_panel.plot().picture_size());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("picture.png")))) << "cancelled at the size";
}

// The overwrite question concerns the file that will actually be written, after the filter's
// extension is added, not the name as typed.
TEST_F(plot_image_export_test, the_overwrite_question_names_the_file_the_extension_makes) {
    open(ramp_data_set(10));
    const auto make = [this](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    };
    make("time.png");
    make("notes");
    struct case_ {
        const char* name;
        const char* typed;  // with the PNG filter
        const char* asked;  // the question's file; nothing when none is asked
        QMessageBox::StandardButton answer;
        const char* written;  // the file that changes; nothing when none does
    };
    // "time" becomes the existing time.png and is asked about; "notes" exists, but notes.png is
    // written, so nothing is asked.
    const case_ cases[] = {
        {"the typed name becomes an existing file: asked, no keeps it", "time", "time.png", QMessageBox::No, nullptr},
        {"asked, yes replaces it", "time", "time.png", QMessageBox::Yes, "time.png"},
        {"a file of the typed name is not the one written: not asked", "notes", nullptr, QMessageBox::NoButton,
         "notes.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString question;
        brinmar::testing::when_shown<QFileDialog>([&](QFileDialog& d) {
            d.selectNameFilter(d.nameFilters().at(0));
            testing::select_file(d, folder.filePath(QString::fromLatin1(c.typed)));
            if (c.asked) {
                brinmar::testing::when_shown<QMessageBox>([&](QMessageBox& box) {
                    question = box.text();
                    if (c.answer == QMessageBox::Yes) {
                        // The size dialog is scripted only for Yes, since answering No ends the
                        // export before any size is asked.
                        brinmar::testing::when_shown<image_size_dialog>([](image_size_dialog& size) { size.accept(); });
                    }
                    box.button(c.answer)->click();
                });
            } else {
                brinmar::testing::when_shown<image_size_dialog>([](image_size_dialog& size) { size.accept(); });
            }
            static_cast<QDialog&>(d).accept();
        });
        time_panel.plot().save_image_action().trigger();

        EXPECT_EQ(question.toStdString(),
                  c.asked ? std::string(c.asked) + " already exists.\nDo you want to replace it?" : std::string());
        // Each pre-made file keeps its "kept" contents unless it is the file this case writes.
        for (const char* name : {"time.png", "notes"}) {
            const bool replaced = c.written && std::string(c.written) == name;
            EXPECT_EQ(contents(folder.filePath(QString::fromLatin1(name))) == "kept", !replaced) << name;
        }
        if (c.written) {
            EXPECT_FALSE(QImage(folder.filePath(QString::fromLatin1(c.written))).isNull()) << c.written;
        }
        // time.png is recreated so that every case starts from the same files.
        QFile::remove(folder.filePath(QStringLiteral("time.png")));
        make("time.png");
    }
    EXPECT_TRUE(failures.reports.empty());
}

TEST_F(plot_image_export_test, copy_puts_the_picture_on_screen_on_the_clipboard) {
    open(ramp_data_set(10));
    // Cleared first so the image found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    time_panel.plot().copy_action().trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), time_panel.plot().picture_size());
}

}  // namespace
}  // namespace brinmar::qt
