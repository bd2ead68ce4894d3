#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <ctime>
#include <string>

#include "app/settings.h"
#include "ui/clock.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/settings_store.h"

namespace brinmar {

// The schedule dialog ("Set Schedule"): cuts a long acquisition into samples
// of a fixed length. The window draws these members and forwards the user's
// edits and clicks; its 1 s timer calls timer_tick, and every acquisition
// tick asks schedule_due first.
//
// Two states: not set (timer running, the labels preview when a schedule set
// now would first save) and set (timer stopped, the time label keeps the due
// time). The schedule does not depend on an acquisition running.
class TF_Schedule {
public:
    // Items of the unit list.
    enum unit_index { hours = 0, minutes = 1 };

    // A label or button: its caption and whether it is shown.
    struct control {
        std::string caption;
        bool visible = true;
    };

    // All five are used for as long as the dialog lives.
    TF_Schedule(const ui::clock& clock, ui::message_boxes& boxes, ui::folder_chooser& chooser,
                ui::settings_store& store, reg& settings);

    // Each time the dialog becomes the active window: the folder box shows
    // the stored folder; a folder typed and not yet set is lost.
    void FormActivate();
    // The dialog's timer: update_next_save_time, unless the timer is stopped
    // (while a schedule is set), when a tick does nothing.
    void timer_tick();
    // period_seconds from the sample length box and unit list (see
    // period_from); next_save_time = now + period_seconds; the time label
    // shows it as asctime text of local time; the status and time labels
    // become visible.
    void update_next_save_time();

    // "Set Schedule": stores the folder box's text as repeatdir and writes
    // the settings. A brinmar::failure from the store ("Unable to write to
    // registry!") is shown under "Error writing file" and the command goes
    // on; any other exception propagates and leaves the schedule not set.
    // Then: set, timer stopped, Stop Schedule shown instead of Set Schedule,
    // status "The timer will save next at:". next_save_time stays as the
    // timer last computed it.
    void A_SetScheduleExecute();
    // "Stop Schedule": not set, timer running, Set Schedule shown instead of
    // Stop Schedule, status back to the preview text. Nothing is written.
    void A_StopScheduleExecute();
    // "...": the folder chooser titled "Select Directory"; a chosen folder
    // goes into the folder box only (Set Schedule stores it).
    void A_ChooseDirExecute();

    // Asked at the start of every acquisition tick. True once the clock has
    // passed next_save_time (now later than it, by at least a second) while
    // a schedule is set; next_save_time then moves to one period after now,
    // with the period read again from the boxes. False otherwise, changing
    // nothing.
    bool schedule_due();

    // The sample length in seconds that the boxes give: the whole number the
    // text starts with (after blanks and an optional '+'), times 3600 for
    // hours, else times 60. Text without leading digits, "-5" included,
    // gives 0, so a save is due about once a second; a negative period would
    // save on every tick. Lengths beyond the 32-bit range give its maximum.
    static std::int32_t period_from(const std::string& length_text, int unit);

    bool schedule_active = false;
    std::int32_t period_seconds = 0;
    // 0 until the timer first runs: a schedule set before that is due at the
    // first acquisition tick.
    std::time_t next_save_time = 0;

    // What the boxes hold; the window writes the user's edits here.
    std::string E_SampleLength = "1";
    int PD_Units = hours;
    std::string E_Folder = "C:\\";

    control L_Status{"If you click \"Set Schedule\" now, it will stop at:", false};
    control L_Time{"<time goes here>", false};
    control B_SetSchedule{"Set Schedule", true};
    control B_StopSchedule{"Stop Schedule", false};
    bool timer_enabled = true;

private:
    const ui::clock& clock_;
    ui::message_boxes& boxes_;
    ui::folder_chooser& chooser_;
    ui::settings_store& store_;
    reg& settings_;
};

}  // namespace brinmar
