#include "ui/qt/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/qt/file_filter.h"
#include "ui/qt/qt_text.h"

namespace brinmar::qt {

namespace {

enum class purpose { open, save };

// Shows a file dialog set up from the shared state; the folder it ends in is
// remembered for the next bare name.
std::optional<QString> run_file_dialog(QWidget* parent, purpose what, const std::string& title,
                                       const std::string& filter, const std::string& file_name, QString& folder) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (what == purpose::open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setWindowTitle(title.empty() ? QStringLiteral("Open") : to_qstring(title));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is ours, so that its "No" cancels.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Writable | QDir::NoDotAndDotDot);
        dialog.setWindowTitle(title.empty() ? QStringLiteral("Save As") : to_qstring(title));
    }

    const QString filters = to_qstring(to_qt_filter(filter));
    if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));

    const QFileInfo proposed(to_qstring(file_name));
    if (!file_name.empty() && proposed.fileName() != to_qstring(file_name)) {
        dialog.setDirectory(proposed.absolutePath());
    } else if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    if (!file_name.empty()) dialog.selectFile(proposed.fileName());

    const bool accepted = dialog.exec() == QDialog::Accepted;
    folder = dialog.directory().absolutePath();
    if (!accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen.front());
}

}  // namespace

std::optional<std::string> qt_open_file_dialog::ask(const std::string& title, const std::string& filter,
                                                    const std::string& file_name) {
    const auto chosen = run_file_dialog(parent_, purpose::open, title, filter, file_name, folder_);
    if (!chosen) return std::nullopt;
    return to_std_string(*chosen);
}

std::optional<std::string> qt_save_file_dialog::ask(const std::string& title, const std::string& filter,
                                                    const std::string& file_name) {
    const auto chosen = run_file_dialog(parent_, purpose::save, title, filter, file_name, folder_);
    if (!chosen) return std::nullopt;
    const QFileInfo target(*chosen);
    if (target.exists()) {
        const auto answer = QMessageBox::question(
            parent_, QStringLiteral("Confirm Save As"),
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return std::nullopt;
    }
    return to_std_string(*chosen);
}

std::optional<std::string> qt_folder_chooser::choose(const std::string& title, const std::string& start_folder) {
    QFileDialog dialog(parent_, to_qstring(title), to_qstring(start_folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return to_std_string(QDir::toNativeSeparators(chosen.front()));
}

}  // namespace brinmar::qt
