#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <map>

#include <QDialog>

#include "qt/adapters/modal_loop.h"
#include "ui/failure_report.h"
#include "ui/modal_form.h"

namespace brinmar::qt {

// The dialog of one modal model form. A subclass lays out the widgets and
// connects each button to run_handler with the form's handler; the form
// decides, the window only forwards. Escape and the close box forward to
// form.FormClose(). The window is kept and shown again for the next showing.
class modal_window : public QDialog {
public:
    explicit modal_window(modal_form& form, QWidget* parent = nullptr);

    modal_form& form() { return form_; }

    // Where failures of the handlers go; set by qt_modal_host::register_window.
    void set_failure_report(ui::failure_report& report) { report_ = &report; }

    // Copies the form's state into the widgets; run before each showing and
    // after every handler that leaves the window open.
    virtual void model_to_widgets() {}
    // Copies what the user changed into the form; run before every handler.
    virtual void widgets_to_model() {}

    // Runs one of the form's handlers: widgets to model, the handler, then
    // closes the window when the form has a result, else model to widgets. A
    // failure the handler throws is reported and leaves the window open; it
    // never reaches Qt's event loop.
    void run_handler(const std::function<void()>& handler);

    // Closes the window when the form has a result.
    void finish_if_done();

    // Escape and the close box.
    void reject() override;

private:
    modal_form& form_;
    ui::failure_report* report_ = nullptr;
};

// Runs registered modal windows for their forms.
class qt_modal_host : public modal_host {
public:
    explicit qt_modal_host(ui::failure_report& report) : report_(report) {}

    // `window` shows `form` from now on; both must outlive the host's use.
    void register_window(modal_form& form, modal_window& window);

    // Shows the form's window modally until the form has a result. A form
    // without a registered window is a programming error.
    void run_modal(modal_form& form) override;

    // Modal loops let go of `lock` while they run (see modal_loop).
    void release_while_open(data_lock* lock) { loop_.release_while_open(lock); }

private:
    ui::failure_report& report_;
    std::map<const modal_form*, modal_window*> windows_;
    modal_loop loop_;
};

}  // namespace brinmar::qt
