/*
 * Shows a reported failure in a critical message box, run through modal_loop so that the data lock
 * is released while the box waits for OK.
 */
#include "qt/adapters/qt_failure_report.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMessageBox>

#include "qt/adapters/qt_message_boxes.h"
#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

void qt_failure_report::report(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(application_title), to_qstring(text), QMessageBox::Ok,
                    parent_);
    // Plain text keeps the failure text from being read as rich-text markup.
    box.setTextFormat(Qt::PlainText);
    loop_.run(box);
}

}  // namespace brinmar::qt
