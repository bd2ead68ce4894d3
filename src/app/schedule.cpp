/*
 * Carries the schedule dialog between its two states. While the schedule is not set, the timer
 * keeps recomputing a preview due time. Set Schedule stops the timer, and from then on only
 * schedule_due advances next_save_time, to one period past each deadline that has passed.
 * period_from turns the two boxes into seconds without overflowing. Only Set Schedule writes to
 * the settings.
 */
#include "app/schedule.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>
#include <ctime>
#include <limits>
#include <utility>

#include "app/time_text.h"
#include "instrument/failure.h"

namespace brinmar {

namespace {

// Set Schedule and Stop Schedule swap these two texts; preview_status is the same text L_Status
// starts with.
constexpr const char* preview_status = "If you click \"Set Schedule\" now, it will stop at:";
constexpr const char* set_status = "The timer will save next at:";

}  // namespace

TF_Schedule::TF_Schedule(const ui::clock& clock, ui::message_boxes& boxes, ui::folder_chooser& chooser,
                         ui::settings_store& store, reg& settings)
    : clock_(clock), boxes_(boxes), chooser_(chooser), store_(store), settings_(settings) {}

void TF_Schedule::FormActivate() { E_Folder = settings_.repeatdir; }

void TF_Schedule::timer_tick() {
    if (timer_enabled) update_next_save_time();
}

std::int32_t TF_Schedule::period_from(const std::string& length_text, int unit) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    const std::int64_t scale = unit == hours ? 3600 : 60;
    std::size_t at = 0;
    while (at < length_text.size() && std::isspace(static_cast<unsigned char>(length_text[at]))) ++at;
    if (at < length_text.size() && length_text[at] == '+') ++at;
    std::int64_t seconds = 0;
    // Each digit is added already scaled, so the sum equals the number times scale: "90" minutes
    // gives 9*60=540, then 540*10+0*60=5400.
    for (; at < length_text.size() && length_text[at] >= '0' && length_text[at] <= '9'; ++at) {
        seconds = seconds * 10 + (length_text[at] - '0') * scale;
        // The check runs after every digit, so the 64-bit sum stays far from overflow and stops as
        // soon as it passes the 32-bit maximum.
        if (seconds > limit) return static_cast<std::int32_t>(limit);
    }
    return static_cast<std::int32_t>(seconds);
}

void TF_Schedule::update_next_save_time() {
    period_seconds = period_from(E_SampleLength, PD_Units);
    // The period is read from the boxes again on each call, so an edit takes effect at the next
    // tick or at the next due save.
    next_save_time = clock_.now() + period_seconds;
    L_Time.caption = asctime_text(clock_.local_time(next_save_time));
    L_Status.visible = true;
    L_Time.visible = true;
}

void TF_Schedule::A_SetScheduleExecute() {
    try {
        settings_.repeatdir = E_Folder;
        settings_.save(store_);
    } catch (const failure& f) {
        // The failure is shown and not rethrown, so the schedule is still set even though the
        // folder was not stored.
        boxes_.show(f.what(), "Error writing file", ui::button::ok);
    }
    schedule_active = true;
    timer_enabled = false;
    B_SetSchedule.visible = false;
    B_StopSchedule.visible = true;
    L_Status.caption = set_status;
}

void TF_Schedule::A_StopScheduleExecute() {
    timer_enabled = true;
    schedule_active = false;
    B_SetSchedule.visible = true;
    B_StopSchedule.visible = false;
    L_Status.caption = preview_status;
}

void TF_Schedule::A_ChooseDirExecute() {
    if (auto folder = chooser_.choose("Select Directory", "")) E_Folder = std::move(*folder);
}

bool TF_Schedule::schedule_due() {
    // A schedule that is not set never fires, whatever next_save_time holds.
    if (!schedule_active || std::difftime(next_save_time, clock_.now()) >= 0) return false;
    update_next_save_time();
    return true;
}

}  // namespace brinmar
