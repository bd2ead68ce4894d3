#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

namespace brinmar::ui {

// One button of a message box. The values are bits so that a set of them fits
// in `buttons`.
enum class button : std::uint8_t {
    ok = 1 << 0,
    cancel = 1 << 1,
    yes = 1 << 2,
    no = 1 << 3,
    abort = 1 << 4,
    retry = 1 << 5,
    ignore = 1 << 6,
};

// The buttons a box offers, written `button::ok | button::cancel`. The toolkit
// lays them out in the platform's order, not in the order they are named.
class buttons {
public:
    constexpr buttons(button b) : bits_(bit(b)) {}

    constexpr buttons operator|(button b) const { return buttons(bits_ | bit(b)); }
    constexpr bool contains(button b) const { return (bits_ & bit(b)) != 0; }

    friend constexpr bool operator==(buttons, buttons) = default;

private:
    static constexpr unsigned bit(button b) { return static_cast<unsigned>(b); }
    constexpr explicit buttons(unsigned bits) : bits_(static_cast<std::uint8_t>(bits)) {}

    std::uint8_t bits_;
};

constexpr buttons operator|(button a, button b) { return buttons(a) | b; }

// The button the user pressed.
using answer = button;

// Modal message boxes. Timers keep firing while a box is open (the caller's
// state machine, not the box, keeps a tick from acting meanwhile).
class message_boxes {
public:
    virtual ~message_boxes() = default;

    // Shows `text` (line breaks as '\n') under `title` and waits for the user.
    // An empty title gives the platform's default title (the application's
    // name). The answer is always one of `offered`: closing the box without a
    // button (Escape, the window's close button) answers cancel when cancel is
    // offered, otherwise ok when ok is offered; a box offering neither can
    // only be left through one of its buttons.
    virtual answer show(const std::string& text, const std::string& title, buttons offered) = 0;
};

}  // namespace brinmar::ui
