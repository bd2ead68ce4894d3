/*
 * Keeps the two wavelength scroll bars of the time-series and depth frames in step and shows their
 * wavelengths. Each bar's change handler goes through follow_move, which, while syncing is on,
 * moves the other bar to its nearest wavelength. That move runs the other bar's handler and so
 * re-enters follow_move. exchange_depth_, counted by nested_handler, lets only the outermost call
 * refresh. select_first_channels raises the same depth, so its two moves draw nothing.
 */
#include "views/wavelength_selectors.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <utility>

#include "data/data_set.h"
#include "instrument/number_text.h"
#include "views/scroll_bar_position.h"

namespace brinmar {
namespace {

// Counts a running handler for as long as it lives; the destructor lowers the count on every way
// out of the scope, exceptions included.
class nested_handler {
public:
    explicit nested_handler(int& depth) : depth_(depth) { ++depth_; }
    ~nested_handler() { --depth_; }
    nested_handler(const nested_handler&) = delete;
    nested_handler& operator=(const nested_handler&) = delete;

private:
    int& depth_;
};

// -1 for an empty list, which callers guard against or raise to 0.
int last_index(const std::deque<double>& list) { return static_cast<int>(list.size()) - 1; }

}  // namespace

wavelength_selector_frame::wavelength_selector_frame(std::string name, std::string a_caption, std::string c_caption)
    : TFr_ParentFrame(std::move(name)) {
    L_awl.Caption = std::move(a_caption);
    L_cwl.Caption = std::move(c_caption);
}

void wavelength_selector_frame::SB_awlChange() { follow_move(true); }
void wavelength_selector_frame::SB_cwlChange() { follow_move(false); }

void wavelength_selector_frame::follow_move(bool moved_a) {
    if (data == nullptr) return;
    const std::deque<double>& own = moved_a ? data->a_wl : data->c_wl;
    const std::deque<double>& other = moved_a ? data->c_wl : data->a_wl;
    if (own.empty()) return;
    {
        // Held only within this block, so the depth is back down when the refresh test below runs.
        const nested_handler nested(exchange_depth_);
        if (CB_Sync.Checked && !other.empty()) {
            // The moved bar's position is clamped into its own list before it indexes the list.
            const int moved = std::clamp((moved_a ? SB_awl : SB_cwl).Position, 0, last_index(own));
            // The partner is the index in the other list whose wavelength is nearest the moved
            // channel's.
            const int partner = nearest_index(own[static_cast<std::size_t>(moved)], other);
            if (moved_a)
                set_cwl_position(partner);
            else
                set_awl_position(partner);
        }
    }
    // The nested handlers of the exchange would each draw the same picture.
    if (exchange_depth_ == 0) refresh();
}

void wavelength_selector_frame::set_awl_position(int position) {
    move_scroll_bar(SB_awl, position, [this] { SB_awlChange(); });
}

void wavelength_selector_frame::set_cwl_position(int position) {
    move_scroll_bar(SB_cwl, position, [this] { SB_cwlChange(); });
}

void wavelength_selector_frame::select_first_channels() {
    const nested_handler nested(exchange_depth_);
    set_awl_position(0);
    set_cwl_position(0);
}

void wavelength_selector_frame::fit_selector_ranges() {
    if (data == nullptr) return;
    // An empty list still gets the range 0 to 0 rather than a maximum of -1.
    set_scroll_max(SB_awl, std::max(0, last_index(data->a_wl)));
    set_scroll_max(SB_cwl, std::max(0, last_index(data->c_wl)));
}

bool wavelength_selector_frame::show_selected_channels(int& a_channel, int& c_channel) {
    if (data == nullptr || data->a_wl.empty() || data->c_wl.empty()) return false;
    // Positions may lie beyond a shorter list of a newly attached data set, so they are clamped
    // before indexing.
    a_channel = std::clamp(SB_awl.Position, 0, last_index(data->a_wl));
    c_channel = std::clamp(SB_cwl.Position, 0, last_index(data->c_wl));
    L_awl.Caption = "A wavelength: " + fixed_text(data->a_wl[static_cast<std::size_t>(a_channel)], 1, 4);
    L_cwl.Caption = "C wavelength: " + fixed_text(data->c_wl[static_cast<std::size_t>(c_channel)], 1, 4);
    return true;
}

// Indexes without checks, so data must be attached and both channels valid, as
// show_selected_channels leaves them.
std::string wavelength_selector_frame::channels_title(int a_channel, int c_channel) const {
    return "a " + fixed_text(data->a_wl[static_cast<std::size_t>(a_channel)], 1, 1) + " nm, c " +
           fixed_text(data->c_wl[static_cast<std::size_t>(c_channel)], 1, 1) + " nm";
}

}  // namespace brinmar
