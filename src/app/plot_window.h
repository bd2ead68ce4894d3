#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "views/parent_frame.h"

namespace brinmar {

class flt_reader;

// The four kinds of floating plot window the Graphs commands open; each kind
// numbers its windows and frames on its own.
enum class plot_kind : std::size_t { time, spectrum, depth, reference };
inline constexpr std::size_t plot_kind_count = 4;

// The names a kind gives its frame and its window, each followed by the
// kind's counter: "TimeGraph0" in "TimeWindow0".
struct plot_kind_names {
    const char* frame;
    const char* window;
};
inline constexpr std::array<plot_kind_names, plot_kind_count> plot_names{{
    {"TimeGraph", "TimeWindow"},
    {"SpectralGraph", "SpectralWindow"},
    {"DepthGraph", "DepthWindow"},
    {"ReferenceGraph", "ReferenceWindow"},
}};

// Where a frame sits in its window's client area, in pixels.
struct frame_bounds {
    bool fills_client = true;  // aligned to fill the client area, following its size
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A floating window holding one frame. It has no controls and no handlers of
// its own; the main window owns it and its frame for the whole run. The close
// box only hides it: the window and its frame stay alive and registered.
class TF_Plot {
public:
    static constexpr const char* default_caption = "Plot Window";
    static constexpr int client_width = 628;   // pixels
    static constexpr int client_height = 439;  // pixels
    // The reference frame keeps its design size at the top left.
    static constexpr int reference_frame_width = 715;   // pixels
    static constexpr int reference_frame_height = 441;  // pixels

    TF_Plot() = default;
    TF_Plot(const TF_Plot&) = delete;
    TF_Plot& operator=(const TF_Plot&) = delete;

    // Places `frame` (non-owning) in the window: it fills the client area,
    // except a frame of kind reference, which keeps its design size.
    void place(TFr_ParentFrame& frame, plot_kind kind);
    TFr_ParentFrame* frame() const { return frame_; }
    const frame_bounds& bounds() const { return bounds_; }

    // Shows the window and brings it to the front.
    void Show();
    // The close box: hides the window, nothing else.
    void Close() { Visible = false; }

    std::string Name;                     // "TimeWindow0"; unique among the main window's components
    std::string Caption = default_caption;
    bool Visible = false;
    int brought_to_front = 0;  // how often it was raised above the other windows

private:
    TFr_ParentFrame* frame_ = nullptr;
    frame_bounds bounds_;
};

// Makes the frames of the plot windows; the toolkit gives the real views,
// tests give recording frames. The main window owns what it returns.
class plot_frame_factory {
public:
    virtual ~plot_frame_factory() = default;

    // A new frame of `kind`, not yet named, attached or registered.
    virtual std::unique_ptr<TFr_ParentFrame> make_frame(plot_kind kind) = 0;
    // Gives a frame of kind reference its nine-channel reader: the current
    // reader when it is one, else null (the frame then has no reader).
    virtual void set_reader(TFr_ParentFrame& reference_frame, flt_reader* reader) = 0;
};

}  // namespace brinmar
