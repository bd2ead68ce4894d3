#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>

#include "app/data_lock.h"

namespace brinmar::qt {

// Runs a window's modal loop with the acquisition's data lock let go. A box
// or dialog opened from a command or a tick would otherwise keep the data
// path from handing over what it reads for as long as nobody answers: the
// bytes would wait in memory instead of reaching the spool and the file.
// Every adapter that opens a modal loop runs it through one of these, and the
// program points them all at the main window's lock.
class modal_loop {
public:
    void release_while_open(data_lock* lock) { lock_ = lock; }

    int run(QDialog& window) const {
        data_lock::released free_data_path(lock_);
        return window.exec();
    }

private:
    data_lock* lock_ = nullptr;
};

}  // namespace brinmar::qt
