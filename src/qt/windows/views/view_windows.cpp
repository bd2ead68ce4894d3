/*
 * Keeps the floating top-level windows in step with the main window's models, and makes the view
 * widgets that serve as their frames. On its first sight of a plot-window model, sync creates a
 * view_window and parents the model's frame into it through hold. On every call it then applies
 * the name, the caption and the visibility. The selected-data window is handled the same way, but
 * it is replaced when the model changes. give_back detaches a view before its window goes away, so
 * that the view's owner, not the window, deletes it.
 */
#include "qt/windows/views/view_windows.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cassert>
#include <utility>

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "qt/adapters/qt_text.h"
#include "qt/windows/views/depth_view.h"
#include "qt/windows/views/reference_view.h"
#include "qt/windows/views/plot_image_export.h"
#include "qt/adapters/window_memory.h"
#include "qt/windows/views/wavelength_plot_view.h"
#include "qt/windows/views/time_view.h"
#include "views/selected_data_window.h"

namespace brinmar::qt {

view_window::view_window() { setAttribute(Qt::WA_QuitOnClose, false); }

// Without close_asked, closing is accepted. Otherwise the model's answer decides, and a rejected
// event keeps the window on screen.
void view_window::closeEvent(QCloseEvent* event) { event->setAccepted(!close_asked || close_asked()); }

view_windows::view_windows(record_selection& selection, handler_runner run)
    : selection_(selection), run_(std::move(run)) {}

// A widget deletes its children with it, so each view still parented in one of these windows is
// detached before the unique_ptrs destroy the windows.
view_windows::~view_windows() {
    for (auto& entry : plot_windows_) give_back(*entry);
    give_back(selected_data_);
}

std::unique_ptr<TFr_ParentFrame> view_windows::make_frame(plot_kind kind) {
    // Registers the new view's plot with the image export when there is one, then passes the
    // pointer on. The unique_ptr to the concrete view converts to unique_ptr<TFr_ParentFrame> at
    // each return.
    const auto served = [this](auto view) {
        if (image_export_ != nullptr) image_export_->serve(view->plot());
        return view;
    };
    switch (kind) {
        case plot_kind::time:
            return served(std::make_unique<time_view>(selection_, run_));
        case plot_kind::spectrum:
            return served(std::make_unique<wavelength_plot_view>(run_));
        case plot_kind::depth:
            return served(std::make_unique<depth_view>(selection_, run_));
        case plot_kind::reference:
            return served(std::make_unique<reference_view>());
    }
    // Reached only for a plot_kind value outside the listed enumerators.
    return nullptr;
}

void view_windows::set_reader(TFr_ParentFrame& reference_frame, flt_reader* reader) {
    auto* frame = dynamic_cast<TFr_Reference*>(&reference_frame);
    assert(frame && "set_reader is given a reference frame");
    frame->set_reader(reader);
    // Only a reference_view has widgets to redraw. A plain TFr_Reference just receives the reader.
    if (auto* view = dynamic_cast<reference_view*>(frame)) view->draw_controls();
}

void view_windows::hold(shown_view& shown, QWidget* view, const frame_bounds& bounds) {
    shown.view = view;
    if (view == nullptr) return;
    // With fills_client, a zero-margin layout makes the view follow the window's size. Otherwise
    // the view sits at the model's fixed rectangle.
    if (bounds.fills_client) {
        auto* layout = new QVBoxLayout(shown.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    } else {
        view->setParent(shown.window.get());
        view->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    }
    // make_frame leaves views hidden, so they become visible here once they are placed.
    view->show();
}

void view_windows::show_state(shown_view& shown, bool visible, int brought_to_front) {
    view_window& window = *shown.window;
    if (!visible) {
        window.hide();
        return;
    }
    // brought_to_front is compared with the value at the last raise. Example: raised 2, model 3,
    // so the window is shown, raised and activated, and raised becomes 3. A later sync that still
    // sees 3 only re-shows the window if it is hidden, and leaves stacking and focus alone.
    if (brought_to_front != shown.raised) {
        shown.raised = brought_to_front;
        window.show();
        window.raise();
        window.activateWindow();
    } else if (window.isHidden()) {
        window.show();
    }
}

void view_windows::give_back(shown_view& shown) {
    // If the view is already deleted (QPointer null) or has been moved to another parent, there is
    // nothing to detach.
    if (shown.view.isNull() || shown.view->parentWidget() != shown.window.get()) return;
    shown.view->hide();
    shown.view->setParent(nullptr);
}

void view_windows::sync(TF_Main& main) {
    for (TF_Plot* model : main.plot_windows) {
        auto found = std::find_if(plot_windows_.begin(), plot_windows_.end(),
                                  [model](const auto& entry) { return entry->model == model; });
        plot_window_entry* entry = nullptr;
        if (found == plot_windows_.end()) {
            entry = plot_windows_.emplace_back(std::make_unique<plot_window_entry>()).get();
            entry->model = model;
            entry->window = std::make_unique<view_window>();
            entry->window->resize(TF_Plot::client_width, TF_Plot::client_height);
            // The lambda runs the model's Close through the runner, then lets the window close
            // only if the model is no longer visible.
            entry->window->close_asked = [this, model] {
                run_through(run_, [model] { model->Close(); });
                return !model->Visible;
            };
            // A frame that is not a QWidget casts to null, and then hold only records null and
            // places nothing.
            hold(*entry, dynamic_cast<QWidget*>(model->frame()), model->bounds());
            entry->window->setObjectName(to_qstring(model->Name));
            if (memory_ != nullptr) memory_->watch(*entry->window);
        } else {
            entry = found->get();
        }
        // Applied on every sync, not only at creation, so that later changes to the model's Name
        // and Caption reach the window.
        entry->window->setObjectName(to_qstring(model->Name));
        entry->window->setWindowTitle(to_qstring(model->Caption));
        show_state(*entry, model->Visible, model->brought_to_front);
    }

    TF_FData* data_model = main.selected_data_window;
    // With no selected-data model, an existing window is left as it is.
    if (data_model == nullptr) return;
    // For a different model, the old view is given back first, because the assignment below
    // destroys the old window.
    if (selected_data_model_ != data_model) {
        give_back(selected_data_);
        selected_data_model_ = data_model;
        // This also resets raised to 0, so a model already brought to the front (count not 0) is
        // raised in its new window.
        selected_data_ = {};
        selected_data_.window = std::make_unique<view_window>();
        selected_data_.window->setObjectName(QStringLiteral("FData"));
        selected_data_.window->resize(TF_FData::client_width, TF_FData::client_height);
        selected_data_.window->close_asked = [this, data_model] {
            run_through(run_, [data_model] { data_model->Close(); });
            return !data_model->Visible;
        };
        hold(selected_data_, dynamic_cast<QWidget*>(&data_model->frame()), frame_bounds{});
        if (memory_ != nullptr) memory_->watch(*selected_data_.window);
    }
    selected_data_.window->setWindowTitle(to_qstring(data_model->Caption));
    show_state(selected_data_, data_model->Visible, data_model->brought_to_front);
}

// Linear search. Null for a model that sync has not yet seen.
QWidget* view_windows::window_of(const TF_Plot& model) const {
    for (const auto& entry : plot_windows_)
        if (entry->model == &model) return entry->window.get();
    return nullptr;
}

QWidget* view_windows::selected_data_window() const { return selected_data_.window.get(); }

}  // namespace brinmar::qt
