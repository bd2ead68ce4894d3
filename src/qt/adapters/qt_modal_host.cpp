/*
 * Runs a modal form's dialog for it. qt_modal_host maps each form to its registered modal_window
 * and runs that window in a modal loop. The window forwards its handlers, Escape and the close box
 * to the form, and calls done() once the form stops showing.
 */
#include "qt/adapters/qt_modal_host.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cassert>
#include <exception>

#include <QtGlobal>

namespace brinmar::qt {

modal_window::modal_window(modal_form& form, QWidget* parent) : QDialog(parent), form_(form) { setModal(true); }

// A thrown failure returns before finish_if_done, so the window stays open even if the handler had
// already given the form a result.
void modal_window::run_handler(const std::function<void()>& handler) {
    try {
        widgets_to_model();
        handler();
    } catch (const std::exception& failure) {
        if (report_ != nullptr) {
            report_->report(failure.what());
        } else {
            qWarning("%s", failure.what());
        }
        model_to_widgets();
        return;
    }
    if (form_.showing()) {
        model_to_widgets();
    } else {
        finish_if_done();
    }
}

void modal_window::finish_if_done() {
    if (!form_.showing()) done(form_.ModalResult());
}

void modal_window::reject() {
    form_.FormClose();
    finish_if_done();
}

void qt_modal_host::register_window(modal_form& form, modal_window& window) {
    window.set_failure_report(report_);
    windows_[&form] = &window;
}

void qt_modal_host::run_modal(modal_form& form) {
    const auto found = windows_.find(&form);
    assert(found != windows_.end() && "no window registered for this modal form");
    // Without asserts, an unregistered form is skipped without showing anything.
    if (found == windows_.end()) return;
    modal_window& window = *found->second;

    if (!form.showing()) return;

    window.model_to_widgets();
    loop_.run(window);
    // exec() returns when finish_if_done() closes the window; anything else
    // that takes it down counts as the close box.
    form.FormClose();
}

}  // namespace brinmar::qt
