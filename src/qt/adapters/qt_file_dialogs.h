#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include <QString>

#include "qt/adapters/modal_loop.h"
#include "ui/file_dialogs.h"

class QWidget;

namespace brinmar::qt {

// The file dialogs on QFileDialog (Qt's own dialog rather than the
// platform's, so that filters, the hiding of read-only files and the
// overwrite question behave the same everywhere). Each dialog object keeps
// the folder it last showed; a proposed bare name opens there.
class qt_open_file_dialog : public ui::open_file_dialog {
public:
    explicit qt_open_file_dialog(QWidget* parent = nullptr) : parent_(parent) {}

protected:
    std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                   const std::string& file_name) override;

public:
    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    QWidget* parent_;
    QString folder_;
    modal_loop loop_;
};

// Asks "<name> already exists." and "Do you want to replace it?" on two
// lines (title "Confirm Save As") before an existing file is chosen, <name>
// being the file the command will write (the completed name); "No" cancels
// the whole dialog. The listing shows the folders and the files the
// user may write that the filter admits; read-only files are not listed.
class qt_save_file_dialog : public ui::save_file_dialog {
public:
    explicit qt_save_file_dialog(QWidget* parent = nullptr) : parent_(parent) {}

protected:
    std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                   const std::string& file_name) override;

public:
    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    QWidget* parent_;
    QString folder_;
    modal_loop loop_;
};

class qt_folder_chooser : public ui::folder_chooser {
public:
    explicit qt_folder_chooser(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<std::string> choose(const std::string& title, const std::string& start_folder) override;
    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    QWidget* parent_;
    modal_loop loop_;
};

}  // namespace brinmar::qt
