// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "qt/windows/dialogs/about_window.h"
#include "qt/windows/dialogs/continue_saving_window.h"
#include "qt/windows/dialogs/ctd_column_chooser_window.h"
#include "qt/windows/dialogs/factory_calibration_window.h"
#include "qt/windows/dialogs/make_water_window.h"
#include "qt/windows/dialogs/schedule_window.h"
#include "qt/windows/dialogs/time_shift_window.h"
#include "ui_fakes.h"

namespace brinmar::qt {
namespace {

// Each window can be searched by the names of the controls it stands for.
TEST(control_names_test, every_control_carries_its_name) {
    // The models are built before the windows because each window takes a reference to its model.
    // Because `cases` is declared later, its windows are destroyed first, while the models they
    // refer to still exist.
    reg settings;
    fakes::memory_settings_store store;
    fakes::scripted_message_boxes boxes;
    fakes::scripted_folder_chooser chooser;
    fakes::manual_clock clock{0};
    fakes::recording_failure_report report;
    TF_LoadCTD chooser_form{settings, store, boxes};
    TF_MakeWater make_water{boxes};
    TF_FacCalQuery query{boxes};
    TF_ContSaving question;
    TAboutBox1 about;
    TF_Schedule schedule{clock, boxes, chooser, store, settings};

    // A case holds its window through the QWidget base, so one array can hold all seven window
    // types. Each window comes with the object names that must be found among its descendants.
    struct case_ {
        std::unique_ptr<QWidget> window;
        std::vector<const char*> names;
    };
    case_ cases[] = {
        {std::make_unique<ctd_column_chooser_window>(chooser_form),
         {"RichEdit1", "E_timecol", "E_prescol", "E_tempcol", "E_salncol", "PD_TimeUnit", "B_OK", "B_Cancel"}},
        {std::make_unique<make_water_window>(make_water), {"E_Temp", "PD_Scattering", "E_ScatWL", "B_OK", "B_Cancel"}},
        {std::make_unique<factory_calibration_window>(query), {"E_Temperature", "B_OK", "B_Cancel"}},
        {std::make_unique<continue_saving_window>(question), {"B_JustSave", "B_KeepSaving"}},
        {std::make_unique<about_window>(about), {"ProductName", "Version", "Comments", "Copyright", "Licence", "OKButton"}},
        {std::make_unique<schedule_window>(schedule, report),
         {"E_SampleLength", "PD_Units", "E_Folder", "B_ChooseDir", "L_Status", "L_Time", "B_SetSchedule",
          "B_StopSchedule", "Timer1"}},
        {std::make_unique<time_shift_window>(), {"plot", "L_Result", "B_Close"}},
    };
    // findChild<QObject*> searches every descendant by objectName, not only direct children, so a
    // name passes on a nested widget or on a non-widget child such as the timer "Timer1". A
    // missing name fails with the window title and the name, and the remaining names are still
    // checked.
    for (const auto& c : cases) {
        for (const char* name : c.names)
            EXPECT_NE(c.window->findChild<QObject*>(QString::fromLatin1(name)), nullptr)
                << c.window->windowTitle().toStdString() << ": " << name;
    }
}

}  // namespace
}  // namespace brinmar::qt
