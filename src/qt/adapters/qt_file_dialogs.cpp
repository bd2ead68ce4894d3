#include "qt/adapters/qt_file_dialogs.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include "qt/adapters/file_filter.h"
#include "qt/adapters/qt_text.h"

namespace brinmar::qt {

namespace {

enum class purpose { open, save };

// Lists folders and the files the user may write. QDir::Writable would do
// neither: the file system model reads a lone permission flag as "hide what
// has the others", so with it every readable file vanished from the listing.
class writable_files_only : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || files->fileInfo(index).isWritable();
    }
};

// Shows a file dialog set up from the shared state; the folder it ends in is
// remembered for the next bare name.
std::optional<QString> run_file_dialog(QWidget* parent, const modal_loop& loop, purpose what,
                                       const std::string& title, const std::string& filter,
                                       const std::string& file_name, QString& folder, int& chosen_filter) {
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
        dialog.setProxyModel(new writable_files_only(&dialog));
        dialog.setWindowTitle(title.empty() ? QStringLiteral("Save As") : to_qstring(title));
    }

    const QString filters = to_qstring(to_qt_filter(filter));
    const QStringList filter_list = filters.isEmpty() ? QStringList() : filters.split(QStringLiteral(";;"));
    if (!filter_list.isEmpty()) dialog.setNameFilters(filter_list);

    // A name with a folder opens there (a folder that is gone: where the
    // dialog last was); a bare name in the folder the dialog last showed.
    const QFileInfo proposed(to_qstring(file_name));
    const bool has_folder = !file_name.empty() && proposed.fileName() != to_qstring(file_name);
    if (has_folder && QFileInfo(proposed.absolutePath()).isDir()) {
        dialog.setDirectory(proposed.absolutePath());
    } else if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    if (!proposed.fileName().isEmpty()) dialog.selectFile(proposed.fileName());

    const bool accepted = loop.run(dialog) == QDialog::Accepted;
    folder = dialog.directory().absolutePath();
    if (!accepted) return std::nullopt;
    chosen_filter = std::max<int>(0, static_cast<int>(filter_list.indexOf(dialog.selectedNameFilter())));
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen.front());
}

}  // namespace

std::optional<std::string> qt_open_file_dialog::ask(const std::string& title, const std::string& filter,
                                                    const std::string& file_name) {
    int chosen_filter = 0;
    const auto chosen = run_file_dialog(parent_, loop_, purpose::open, title, filter, file_name, folder_, chosen_filter);
    if (!chosen) return std::nullopt;
    set_selected_filter(chosen_filter);
    return to_std_string(*chosen);
}

std::optional<std::string> qt_save_file_dialog::ask(const std::string& title, const std::string& filter,
                                                    const std::string& file_name) {
    int chosen_filter = 0;
    const auto typed = run_file_dialog(parent_, loop_, purpose::save, title, filter, file_name, folder_, chosen_filter);
    if (!typed) return std::nullopt;
    // The file the command will write may have more to its name than was typed.
    const QString chosen = to_qstring(completed_name(to_std_string(*typed), chosen_filter));
    const QFileInfo target(chosen);
    if (target.exists()) {
        QMessageBox replace(QMessageBox::Question, QStringLiteral("Confirm Save As"),
                            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                            QMessageBox::Yes | QMessageBox::No, parent_);
        replace.setDefaultButton(QMessageBox::No);
        if (loop_.run(replace) != QMessageBox::Yes) return std::nullopt;
    }
    set_selected_filter(chosen_filter);
    return to_std_string(chosen);
}

std::optional<std::string> qt_folder_chooser::choose(const std::string& title, const std::string& start_folder) {
    QFileDialog dialog(parent_, to_qstring(title), to_qstring(start_folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (loop_.run(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return to_std_string(QDir::toNativeSeparators(chosen.front()));
}

}  // namespace brinmar::qt
