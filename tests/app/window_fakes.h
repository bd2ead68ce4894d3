#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a main window is given in a test: the scripted toolkit and the
// three built-in frames, writing into one log. Test fixtures inherit it, so
// the fakes keep their short names.

#include <ctime>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "frame_fakes.h"
#include "ui_fakes.h"

namespace brinmar::fakes {

class window_fakes {
protected:
    explicit window_fakes(std::time_t clock_start) : clock(clock_start) {}

    main_window_toolkit toolkit() {
        return {boxes, open_dialog, save_dialog, store, clock, failures, caption, status_line, clock_label, &progress};
    }

    memory_settings_store store;
    scripted_message_boxes boxes;
    scripted_open_file_dialog open_dialog;
    scripted_save_file_dialog save_dialog;
    manual_clock clock;
    recording_progress_report progress;
    recording_failure_report failures;
    recording_text_sink caption, status_line, clock_label;
    std::vector<std::string> log;
    recording_frame spectral{"spectral", log};
    recording_frame time_series{"time", log};
    recording_frame selected_data{"data", log};
};

}  // namespace brinmar::fakes
