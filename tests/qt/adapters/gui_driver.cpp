/*
 * Helpers that drive Qt dialogs from tests and save widget pictures into the folder named by
 * BRINMAR_SCREENSHOT_DIR.
 */
#include "gui_driver.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>

namespace brinmar::testing {

void select_file(QFileDialog& dialog, const QString& path) {
    dialog.selectFile(path);
    // With no child named fileNameEdit the lookup gives null, and only selectFile's choice is
    // made.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(path).fileName());
}

std::string save_screenshot(QWidget& widget, const std::string& name) {
    const QString folder = QStringLiteral(BRINMAR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + '/' + QString::fromStdString(name) + QStringLiteral(".png");
    // An expectation, not an assertion, so a failed save fails the test but the path is still
    // returned.
    EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
    return path.toStdString();
}

}  // namespace brinmar::testing
