#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

// The result a modal window leaves for its caller. Besides the two ordinary
// results a window may define its own (the factory-calibration query's -998
// and -999).
using modal_result = int;

inline constexpr modal_result mr_none = 0;  // still showing
inline constexpr modal_result mr_ok = 1;
inline constexpr modal_result mr_cancel = 2;

// A window shown modally: it stays up while ModalResult() is mr_none, and a
// button's handler closes it by setting a result. The toolkit starts each
// showing with begin_showing(), forwards the buttons and the close box, and
// takes the window down once a result is set. The window object is kept and
// reused from one showing to the next.
class modal_form {
public:
    modal_result ModalResult() const { return result_; }
    bool showing() const { return result_ == mr_none; }

    // A new showing: no result yet.
    void begin_showing() { result_ = mr_none; }

    // The window's close box (or Escape) while no button has set a result:
    // the platform's ordinary cancel result.
    void FormClose() {
        if (result_ == mr_none) result_ = mr_cancel;
    }

protected:
    void close_with(modal_result result) { result_ = result; }

private:
    modal_result result_ = mr_none;
};

// Shows a modal window until one of its buttons (or its close box) sets a
// result. The caller has already started the showing (begin_showing and the
// window's FormShow); the host only forwards the user's actions. A failure a
// button's handler throws is reported by the host as any handler's is and
// leaves the window open; it does not leave run_modal.
class modal_host {
public:
    virtual ~modal_host() = default;
    virtual void run_modal(modal_form& form) = 0;
};

}  // namespace brinmar
