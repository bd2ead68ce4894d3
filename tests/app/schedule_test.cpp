/*
 * Tests the schedule dialog using a manual clock, scripted message boxes and chooser, and an
 * in-memory settings store. Before a schedule is set, each timer tick reads the length and unit
 * boxes, computes the period and previews the next save time. Setting the schedule stores the
 * folder, swaps the buttons and freezes the due time. schedule_due then answers true once per
 * passing of the due time and moves it one freshly read period past that moment. Stopping returns
 * to the preview, and store failures are handled by their kind.
 */
#include "app/schedule.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui_fakes.h"

namespace brinmar {
namespace {

using namespace fakes;

// 14:05:09 UTC on Thursday 18 March 2010.
constexpr std::time_t march_18 = 1268921109;

const std::string preview_status = "If you click \"Set Schedule\" now, it will stop at:";

// The fakes are declared before schedule, so they are fully built before the dialog is constructed
// with them.
struct dialog {
    manual_clock clock{march_18};
    scripted_message_boxes boxes;
    scripted_folder_chooser chooser;
    memory_settings_store store;
    reg settings;
    TF_Schedule schedule{clock, boxes, chooser, store, settings};
};

TEST(Schedule, StartsNotSetWithItsLabelsHidden) {
    dialog d;
    EXPECT_FALSE(d.schedule.schedule_active);
    // The timer is on from the start, so the preview runs before any schedule is set.
    EXPECT_TRUE(d.schedule.timer_enabled);
    EXPECT_FALSE(d.schedule.L_Status.visible);
    EXPECT_FALSE(d.schedule.L_Time.visible);
    EXPECT_TRUE(d.schedule.B_SetSchedule.visible);
    EXPECT_FALSE(d.schedule.B_StopSchedule.visible);
    EXPECT_EQ(d.schedule.E_SampleLength, "1");
    EXPECT_EQ(d.schedule.PD_Units, TF_Schedule::hours);
}

TEST(Schedule, TimerPreviewsTheNextSaveAsLocalTime) {
    dialog d;
    d.schedule.timer_tick();
    EXPECT_TRUE(d.schedule.L_Status.visible);
    EXPECT_TRUE(d.schedule.L_Time.visible);
    EXPECT_EQ(d.schedule.L_Status.caption, preview_status);
    // One hour after 14:05:09.
    EXPECT_EQ(d.schedule.L_Time.caption, "Thu Mar 18 15:05:09 2010");
    // next_save_time is the clock plus the period: 1268921109 + 3600.
    EXPECT_EQ(d.schedule.next_save_time, march_18 + 3600);
}

struct period_case {
    const char* text;
    int unit;
    std::int32_t seconds;
};

// The whole number the box starts with, times 3600 (hours) or 60 (minutes).
const std::vector<period_case> period_cases = {
    {"1", TF_Schedule::hours, 3600},
    {"1", TF_Schedule::minutes, 60},
    {"1.5", TF_Schedule::hours, 3600},
    {"", TF_Schedule::hours, 0},
    {"abc", TF_Schedule::minutes, 0},
    {"15x", TF_Schedule::minutes, 900},
    {"0", TF_Schedule::hours, 0},
    {" 2", TF_Schedule::minutes, 120},
    {"+3", TF_Schedule::minutes, 180},
    {"-5", TF_Schedule::minutes, 0},
    {"24", TF_Schedule::hours, 86400},
    // 596523 hours is the most the 32-bit period holds: 2147482800 s, and
    // 2^31 - 1 = 2147483647.
    {"596523", TF_Schedule::hours, 2147482800},
    {"596524", TF_Schedule::hours, std::numeric_limits<std::int32_t>::max()},
    {"99999999999999999999", TF_Schedule::minutes, std::numeric_limits<std::int32_t>::max()},
};

// A period that is too large is clamped: 596524 * 3600 = 2,147,486,400, which exceeds
// 2,147,483,647. The 20-digit text gives the same maximum, and "-5" gives 0 rather than a negative
// period.
TEST(Schedule, PeriodFromTheBoxes) {
    for (const period_case& c : period_cases) {
        const std::string name = std::string("\"") + c.text + "\" " + (c.unit == TF_Schedule::hours ? "hours" : "minutes");
        dialog d;
        d.schedule.E_SampleLength = c.text;
        d.schedule.PD_Units = c.unit;
        // Each case builds a fresh dialog so no state carries between rows. A single tick both
        // reads the boxes and sets next_save_time.
        d.schedule.timer_tick();
        EXPECT_EQ(d.schedule.period_seconds, c.seconds) << name;
        // The manual clock has not moved, so the offset from march_18 equals the period.
        EXPECT_EQ(d.schedule.next_save_time - march_18, c.seconds) << name;
    }
}

TEST(Schedule, SetStoresTheFolderAndStopsThePreview) {
    dialog d;
    d.schedule.timer_tick();
    d.schedule.E_Folder = "D:\\casts";
    d.schedule.A_SetScheduleExecute();

    EXPECT_TRUE(d.schedule.schedule_active);
    // The folder goes both to the settings object and to the store under repeatdir, and no message
    // box is shown.
    EXPECT_EQ(d.settings.repeatdir, "D:\\casts");
    EXPECT_EQ(d.store.string_value("repeatdir"), "D:\\casts");
    EXPECT_TRUE(d.boxes.showings.empty());
    EXPECT_FALSE(d.schedule.B_SetSchedule.visible);
    EXPECT_TRUE(d.schedule.B_StopSchedule.visible);
    EXPECT_EQ(d.schedule.L_Status.caption, "The timer will save next at:");

    // The timer is stopped: the label keeps the due time however late it is.
    d.clock.advance(600);
    d.schedule.timer_tick();
    // Once the schedule is set, ticks stop recomputing the due time, so it stays at set time plus
    // one hour.
    EXPECT_EQ(d.schedule.next_save_time, march_18 + 3600);
    EXPECT_EQ(d.schedule.L_Time.caption, "Thu Mar 18 15:05:09 2010");
}

TEST(Schedule, DueOnlyOnceTheClockHasPassedTheSaveTimeThenOnePeriodLater) {
    dialog d;
    d.schedule.PD_Units = TF_Schedule::minutes;
    d.schedule.timer_tick();  // due at +60
    d.schedule.A_SetScheduleExecute();

    // Seconds after the set, and whether a tick at that moment saves. The
    // due time is passed at +61; the next is then due at 61 + 60 = +121,
    // passed at +122.
    struct step {
        std::time_t at;
        bool due;
    };
    // The due time must be strictly passed. A true answer moves it to the current time plus the
    // period, so a second check in the same second is false. Trace: due at +60, true at +61 and
    // next at +121; true at +122 and next at +182; true at +183 and next at +243.
    const std::vector<step> steps = {{0, false},   {59, false},  {60, false},  {61, true},   {61, false},
                                     {120, false}, {121, false}, {122, true},  {122, false}, {183, true}};
    for (const step& s : steps) {
        // advance is relative, so the step is the target offset minus the time already elapsed.
        d.clock.advance(s.at - (d.clock.now() - march_18));
        EXPECT_EQ(d.schedule.schedule_due(), s.due) << "at +" << s.at << " s";
    }
    EXPECT_EQ(d.schedule.next_save_time, march_18 + 243);
    // 14:09:12 is 243 s after 14:05:09.
    EXPECT_EQ(d.schedule.L_Time.caption, "Thu Mar 18 14:09:12 2010");
}

TEST(Schedule, PeriodIsReadAgainAtEachSave) {
    dialog d;
    d.schedule.PD_Units = TF_Schedule::minutes;
    d.schedule.timer_tick();
    d.schedule.A_SetScheduleExecute();
    // The box changes after the schedule is set. The save at +61 reads "5" minutes, so the next
    // due time is +61 + 300.
    d.schedule.E_SampleLength = "5";
    d.clock.advance(61);
    ASSERT_TRUE(d.schedule.schedule_due());
    EXPECT_EQ(d.schedule.next_save_time, march_18 + 61 + 300);
}

// An empty box gives a zero period. The schedule is then due whenever the whole-second clock has
// moved past the last due time.
TEST(Schedule, ZeroPeriodIsDueOncePerSecond) {
    dialog d;
    d.schedule.E_SampleLength = "";
    d.schedule.timer_tick();
    d.schedule.A_SetScheduleExecute();
    // At set time the due time equals now, which is not strictly passed.
    EXPECT_FALSE(d.schedule.schedule_due());
    d.clock.advance(1);
    EXPECT_TRUE(d.schedule.schedule_due());
    EXPECT_FALSE(d.schedule.schedule_due());
    d.clock.advance(1);
    EXPECT_TRUE(d.schedule.schedule_due());
}

TEST(Schedule, NeverDueWhileNotSet) {
    dialog d;
    // Even a zero period with an hour elapsed never makes schedule_due true without a set
    // schedule.
    d.schedule.E_SampleLength = "";
    d.schedule.timer_tick();
    d.clock.advance(3600);
    EXPECT_FALSE(d.schedule.schedule_due());
}

TEST(Schedule, StopReturnsToThePreview) {
    dialog d;
    d.schedule.PD_Units = TF_Schedule::minutes;
    d.schedule.timer_tick();
    d.schedule.A_SetScheduleExecute();
    d.clock.advance(30);
    d.schedule.A_StopScheduleExecute();

    EXPECT_FALSE(d.schedule.schedule_active);
    EXPECT_TRUE(d.schedule.timer_enabled);
    EXPECT_TRUE(d.schedule.B_SetSchedule.visible);
    EXPECT_FALSE(d.schedule.B_StopSchedule.visible);
    EXPECT_EQ(d.schedule.L_Status.caption, preview_status);
    d.clock.advance(3600);
    EXPECT_FALSE(d.schedule.schedule_due());
    // The timer previews again: one minute after now, 15:06:39.
    d.schedule.timer_tick();
    // After stopping, the preview uses the current clock: march_18 + 30 + 3600 + 60 is 15:06:39.
    EXPECT_EQ(d.schedule.L_Time.caption, "Thu Mar 18 15:06:39 2010");
}

TEST(Schedule, ActivationShowsTheStoredFolderAndDropsATypedOne) {
    dialog d;
    d.settings.repeatdir = "D:\\casts";
    d.schedule.E_Folder = "E:\\typed but not set";
    // Activation replaces the box with the stored folder, even when that folder is empty, so typed
    // text that was never set is lost.
    d.schedule.FormActivate();
    EXPECT_EQ(d.schedule.E_Folder, "D:\\casts");

    dialog fresh;  // nothing stored yet: the design text goes too
    fresh.schedule.FormActivate();
    EXPECT_EQ(fresh.schedule.E_Folder, "");
}

TEST(Schedule, AnUnwritableStoreIsReportedAndTheScheduleSetAllTheSame) {
    dialog d;
    // When the store cannot be written, an OK box reports it, but the folder is still kept in
    // settings and the schedule becomes active.
    d.store.writable = false;
    d.schedule.E_Folder = "D:\\casts";
    d.schedule.A_SetScheduleExecute();

    const std::vector<scripted_message_boxes::shown> expected = {
        {"Unable to write to registry!", "Error writing file", ui::button::ok}};
    EXPECT_EQ(d.boxes.showings, expected);
    EXPECT_TRUE(d.schedule.schedule_active);
    EXPECT_TRUE(d.schedule.B_StopSchedule.visible);
    EXPECT_EQ(d.settings.repeatdir, "D:\\casts");
}

TEST(Schedule, AFailureOfAnotherKindLeavesTheScheduleNotSet) {
    dialog d;
    // An exception from the store passes out of the action before any state changes: no message
    // box, and the Set button stays visible.
    d.store.throw_on_write = true;
    EXPECT_THROW(d.schedule.A_SetScheduleExecute(), std::runtime_error);
    EXPECT_TRUE(d.boxes.showings.empty());
    EXPECT_FALSE(d.schedule.schedule_active);
    EXPECT_TRUE(d.schedule.B_SetSchedule.visible);
}

TEST(Schedule, ChosenFolderGoesIntoTheBoxOnly) {
    struct chooser_case {
        const char* name;
        std::optional<std::string> answer;
        std::string folder_box;
    };
    const std::vector<chooser_case> cases = {
        {"chosen", "/home/ocean/casts", "/home/ocean/casts"},
        {"cancelled", std::nullopt, "C:\\"},
    };
    for (const chooser_case& c : cases) {
        dialog d;
        d.settings.repeatdir = "D:\\stored";
        d.chooser.answers = {c.answer};
        d.schedule.A_ChooseDirExecute();
        // The chooser opens with its title and an empty start folder, whatever folder is stored.
        const std::vector<scripted_folder_chooser::shown> shown = {{"Select Directory", ""}};
        EXPECT_EQ(d.chooser.showings, shown) << c.name;
        EXPECT_EQ(d.schedule.E_Folder, c.folder_box) << c.name;
        EXPECT_EQ(d.settings.repeatdir, "D:\\stored") << c.name;
        // Choosing a folder only fills the box. Nothing reaches the settings or the store until
        // the schedule is set.
        EXPECT_TRUE(d.store.values.empty()) << c.name;
    }
}

}  // namespace
}  // namespace brinmar
