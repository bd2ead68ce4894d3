#include "views/reference_frame.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

namespace brinmar {

TFr_Reference::TFr_Reference(ui::plot& plot, std::string name) : TFr_ParentFrame(std::move(name)), plot_(plot) {
    plot_.set_title(plot_title);
    plot_.remove_all_channels();
    plot_.add_channel("Channel 1", ui::channel_style::lines_with_markers);
    plot_.add_channel("Channel 2", ui::channel_style::lines_with_markers);
    plot_.set_channel_colour(1, ui::yellow);
}

void TFr_Reference::set_reader(flt_reader* nine_channel_reader) {
    reader = nine_channel_reader;
    SB_Number.Position = 1;
    plot_.clear_channel(0);
    plot_.clear_channel(1);
    refresh();
    plot_.y_axis().zoom_to_fit();
}

}  // namespace brinmar
