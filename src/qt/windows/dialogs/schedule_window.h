#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QDialog>

#include "app/schedule.h"
#include "ui/failure_report.h"

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace brinmar::qt {

// "Set Schedule": a window of its own, not modal, so that the user can keep
// it open during an acquisition. Its timer fires every second while the
// schedule lets it run. Activating the window, coming from another window of
// the program, reloads the stored folder; coming back from a modal window
// opened in front of it (the folder chooser, a message box) does not.
// What the user types goes into the schedule at once, because every
// acquisition tick reads the sample length from it.
class schedule_window : public QDialog {
public:
    static constexpr int initial_width = 269;
    static constexpr int initial_height = 259;
    static constexpr int timer_interval_ms = 1000;

    // Both must outlive the window. Failures of the commands go to `report`.
    schedule_window(TF_Schedule& schedule, ui::failure_report& report, QWidget* parent = nullptr);

    // Draws the schedule's state: texts, what is shown, whether the timer
    // runs. Whoever else changes the schedule (the acquisition tick) calls it
    // afterwards.
    void sync();

    // What Timer1 does each second.
    void timer_tick();

    QLineEdit* E_SampleLength;
    QComboBox* PD_Units;
    QLineEdit* E_Folder;
    QPushButton* B_ChooseDir;  // "..."
    QLabel* L_Status;
    QLabel* L_Time;
    QPushButton* B_SetSchedule;
    QPushButton* B_StopSchedule;
    QTimer* Timer1;

protected:
    bool event(QEvent* event) override;

private:
    // Runs one command of the schedule, reports what it throws, then draws.
    void run(const std::function<void()>& command);

    TF_Schedule& schedule_;
    ui::failure_report& report_;
    bool returning_from_modal_ = false;
};

}  // namespace brinmar::qt
