/*
 * Shows a TF_Schedule in a window that is not modal and lets the user edit it. Typed text and the
 * chosen unit go straight into the schedule's fields. Button clicks, timer ticks and window
 * activations each go through run, which calls one schedule command, passes any std::exception
 * message to the failure report and then calls sync. sync redraws every widget from the schedule
 * and starts or stops Timer1 to match timer_enabled, so the schedule holds the state and the
 * widgets only mirror it. event records whether an activation is a return from a modal window, so
 * that such a return does not call FormActivate.
 */
#include "qt/windows/dialogs/schedule_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <exception>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "qt/adapters/qt_text.h"
#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

constexpr const char* caption = "Set Schedule";
constexpr const char* heading = "Create schedule for repeated data acquisition";
constexpr const char* length_label = "Sample Length";
// PD_Units stores the combo index in the schedule unchanged, so this order must match the
// schedule's index: 0 is hours, 1 is minutes.
constexpr const char* units[] = {"hours", "minutes"};  // indexed by TF_Schedule::unit_index
constexpr const char* folder_label = "Save file location:";
constexpr const char* choose_dir_caption = "...";
constexpr const char* notes[] = {
    "Filenames will be automatically generated.",
    "There will be some delay between samples.",
    "Only the most recent sample will be held in memory.",
};

// One line each, as designed: the window grows to hold the longest.
QLabel* label(const char* name, const char* text) { return named<QLabel>(name, QString::fromUtf8(text)); }

// Compares before it writes, because sync runs after every command and every tick, once a second
// while the timer runs.
void set_text_if_changed(QLineEdit& edit, const std::string& text) {
    // Setting the same text again would move the user's cursor to the end.
    const QString wanted = to_qstring(text);
    if (edit.text() != wanted) edit.setText(wanted);
}

// Takes only visibility from the control; the caption is set separately by the caller.
void draw(QWidget& widget, const TF_Schedule::control& control) { widget.setVisible(control.visible); }

}  // namespace

schedule_window::schedule_window(TF_Schedule& schedule, ui::failure_report& report, QWidget* parent)
    : QDialog(parent), schedule_(schedule), report_(report) {
    setObjectName(QStringLiteral("F_Schedule"));
    setWindowTitle(QString::fromUtf8(caption));
    // Not modal, so the user can still use the main window during an acquisition.
    setModal(false);

    E_SampleLength = named<QLineEdit>("E_SampleLength");
    PD_Units = named<QComboBox>("PD_Units");
    for (const char* unit : units) PD_Units->addItem(QString::fromUtf8(unit));
    E_Folder = named<QLineEdit>("E_Folder");
    B_ChooseDir = named<QPushButton>("B_ChooseDir", QString::fromUtf8(choose_dir_caption));
    // Limits the button to twice the width of " ... " in the current font, so the folder field
    // gets the rest of the row.
    B_ChooseDir->setMaximumWidth(B_ChooseDir->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")) * 2);
    L_Status = label("L_Status", "");
    L_Time = named<QLabel>("L_Time");
    // The two labels appear when the timer first runs; their place is kept
    // meanwhile, so that the window does not grow under the user's pointer.
    for (QLabel* label : {L_Status, L_Time}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    B_SetSchedule = named<QPushButton>("B_SetSchedule");
    B_StopSchedule = named<QPushButton>("B_StopSchedule");
    // Parented to the window, so it is deleted with it. It is not started here; sync starts it
    // when the schedule enables the timer.
    Timer1 = named<QTimer>("Timer1", this);
    Timer1->setInterval(timer_interval_ms);

    auto* length = new QHBoxLayout;
    auto* length_caption = named<QLabel>("L_SampleLength", QString::fromUtf8(length_label));
    length_caption->setBuddy(E_SampleLength);
    length->addWidget(length_caption);
    length->addWidget(E_SampleLength, 1);
    length->addWidget(PD_Units);

    auto* folder = new QHBoxLayout;
    folder->addWidget(E_Folder, 1);
    folder->addWidget(B_ChooseDir);

    // Set and Stop share one place; only one of them is shown at a time.
    auto* buttons = new QGridLayout;
    // Both buttons take cell 0,0. sync shows one of them, depending on the visible flags the
    // schedule sets.
    buttons->addWidget(B_SetSchedule, 0, 0);
    buttons->addWidget(B_StopSchedule, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label("L_Heading", heading));
    layout->addLayout(length);
    auto* folder_caption = named<QLabel>("L_Folder", QString::fromUtf8(folder_label));
    folder_caption->setBuddy(E_Folder);
    layout->addWidget(folder_caption);
    layout->addLayout(folder);
    // Gives the notes the names L_Note1 to L_Note3.
    int note_index = 1;
    for (const char* note : notes) {
        const QByteArray name = "L_Note" + QByteArray::number(note_index++);
        layout->addWidget(label(name.constData(), note));
    }
    layout->addWidget(L_Status);
    layout->addWidget(L_Time);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // textEdited fires only for the user's typing, not for setText, so the values sync writes back
    // do not return into the schedule.
    connect(E_SampleLength, &QLineEdit::textEdited, this,
            [this](const QString& text) { schedule_.E_SampleLength = to_std_string(text); });
    // activated, unlike currentIndexChanged, does not fire for the setCurrentIndex call in sync.
    connect(PD_Units, &QComboBox::activated, this, [this](int index) { schedule_.PD_Units = index; });
    connect(E_Folder, &QLineEdit::textEdited, this,
            [this](const QString& text) { schedule_.E_Folder = to_std_string(text); });
    connect(B_ChooseDir, &QPushButton::clicked, this, [this] { run([this] { schedule_.A_ChooseDirExecute(); }); });
    connect(B_SetSchedule, &QPushButton::clicked, this,
            [this] { run([this] { schedule_.A_SetScheduleExecute(); }); });
    connect(B_StopSchedule, &QPushButton::clicked, this,
            [this] { run([this] { schedule_.A_StopScheduleExecute(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { timer_tick(); });

    // Runs before sizing, so the captions and visibility that are measured are the schedule's.
    sync();
    // Smaller would clip the texts; the hidden labels keep their place.
    setMinimumSize(resize_for_contents(*this, {initial_width, initial_height}));
}

void schedule_window::sync() {
    set_text_if_changed(*E_SampleLength, schedule_.E_SampleLength);
    // The schedule's index is used without a range check; a value outside 0 to 1 leaves the combo
    // with no selection.
    PD_Units->setCurrentIndex(schedule_.PD_Units);
    set_text_if_changed(*E_Folder, schedule_.E_Folder);
    L_Status->setText(to_qstring(schedule_.L_Status.caption));
    draw(*L_Status, schedule_.L_Status);
    L_Time->setText(to_qstring(schedule_.L_Time.caption));
    draw(*L_Time, schedule_.L_Time);
    B_SetSchedule->setText(to_qstring(schedule_.B_SetSchedule.caption));
    draw(*B_SetSchedule, schedule_.B_SetSchedule);
    B_StopSchedule->setText(to_qstring(schedule_.B_StopSchedule.caption));
    draw(*B_StopSchedule, schedule_.B_StopSchedule);
    // Both checks are needed because start() on a running QTimer restarts its interval; calling it
    // on every sync would delay each tick.
    if (schedule_.timer_enabled && !Timer1->isActive()) Timer1->start();
    if (!schedule_.timer_enabled && Timer1->isActive()) Timer1->stop();
}

// Goes through run like the buttons, so a failing tick is reported and the widgets are still
// redrawn.
void schedule_window::timer_tick() {
    run([this] { schedule_.timer_tick(); });
}

bool schedule_window::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // A modal window in front (the folder chooser, a message box) belongs
        // to what the user is doing here; coming back from it is no switch of
        // windows, and a folder just chosen must stay.
        QWidget* modal = QApplication::activeModalWidget();
        // Deactivation with a modal window in front marks the next activation as a return from
        // that window; in any other case the flag is cleared.
        returning_from_modal_ = modal != nullptr && modal != this;
    } else if (event->type() == QEvent::WindowActivate) {
        // The flag is cleared after each activation, so only the one activation right after a
        // modal window is skipped.
        if (!returning_from_modal_) run([this] { schedule_.FormActivate(); });
        returning_from_modal_ = false;
    }
    // Every event, including the two handled above, still goes to QDialog.
    return QDialog::event(event);
}

void schedule_window::run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& failure) {
        report_.report(failure.what());
    }
    // Also runs after a failure, so any change the command made before it threw is shown.
    sync();
}

}  // namespace brinmar::qt
