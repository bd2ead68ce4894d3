/*
 * Builds the Data Acquisition tab: it creates its widgets through named, with the control names,
 * and lays them out, but connects no signals. The port row, the device file and Start and Stop sit
 * in a grid that stays fixed at the top. The preview group, the information group and the hidden
 * buttons share one container, which scrolling() wraps so that only that part scrolls. Some
 * widgets are created only to be hidden, so code that looks them up still finds them. Two status
 * lines get a hidden warning sign beside them, which is shown elsewhere.
 */
#include "qt/windows/main_window/acquisition_tab.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/main_window.h"
#include "qt/adapters/widget_names.h"
#include "qt/windows/main_window/scrolling_controls.h"

namespace brinmar::qt {

namespace {

// Used for every status line in the information group. The labels start empty and get their text
// later.
QLabel* status_label(const char* name) {
    auto* label = named<QLabel>(name);
    // Status texts are long ("Time Stamp: 123456 ms"); they wrap rather than
    // widen the panel.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

acquisition_tab::acquisition_tab(QWidget* parent) : QWidget(parent) {
    setObjectName("TFr_RealTime");

    UD_Port = named<QSpinBox>("UD_Port");
    // Starts at 1; the tooltip maps port n to /dev/ttyS(n-1) on Linux, so 1 means ttyS0.
    UD_Port->setRange(0, 100);
    UD_Port->setValue(1);
    UD_Port->setToolTip("The COM port number; on Linux /dev/ttyS<number - 1>.");
    CB_PortList = named<QComboBox>("CB_PortList");
    CB_PortList->setEditable(true);
    // The user may type a device path, but NoInsert keeps typed text out of the list of reported
    // ports.
    CB_PortList->setInsertPolicy(QComboBox::NoInsert);
    CB_PortList->setToolTip("Choose a serial port by name, or type a device path.");
    // Sizes the combo for 12 characters rather than for its longest entry, so long port names do
    // not widen the tab.
    CB_PortList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CB_PortList->setMinimumContentsLength(12);
    B_Device = named<QPushButton>("B_Device", "Select Device File");
    E_Device = named<QLineEdit>("E_Device");
    B_Start = named<QPushButton>("B_Start", "Start (F1)");
    B_Stop = named<QPushButton>("B_Stop", "Stop (F2)");

    // Row 0 holds the port label and the port row; row 1 the device label and button; row 2 the
    // device path across both columns; row 3 Start and Stop across both columns.
    auto* link = new QGridLayout;
    link->addWidget(named<QLabel>("L_Port", "Com Port"), 0, 0);
    auto* port_row = new QHBoxLayout;
    port_row->addWidget(UD_Port);
    port_row->addWidget(CB_PortList, 1);
    link->addLayout(port_row, 0, 1);
    link->addWidget(named<QLabel>("L_Device", "Device File"), 1, 0);
    link->addWidget(B_Device, 1, 1);
    link->addWidget(E_Device, 2, 0, 1, 2);
    auto* run_row = new QHBoxLayout;
    run_row->addWidget(B_Start);
    run_row->addWidget(B_Stop);
    link->addLayout(run_row, 3, 0, 1, 2);

    GB_Preview = named<QGroupBox>("GB_Preview", "Preview Corrections");
    CB_Temp = named<QCheckBox>("CB_Temp", "Temperature");
    CB_Saln = named<QCheckBox>("CB_Saln", "Salinity");
    CB_Scat = named<QCheckBox>("CB_Scat", "Scattering Error");
    PD_Scattering = named<QComboBox>("PD_Scattering");
    B_ScatteringHelp = named<QToolButton>("B_ScatteringHelp");
    B_ScatteringHelp->setText("?");
    B_ScatteringHelp->setToolTip("What the scattering corrections assume");
    // Starts with 715, the reference wavelength the help window uses in its examples.
    E_ScatWL = named<QLineEdit>("E_ScatWL", "715");
    UD_ScatWL_Up = named<QToolButton>("UD_ScatWL_Up");
    UD_ScatWL_Up->setArrowType(Qt::UpArrow);
    UD_ScatWL_Down = named<QToolButton>("UD_ScatWL_Down");
    UD_ScatWL_Down->setArrowType(Qt::DownArrow);
    E_Temp = named<QLineEdit>("E_Temp", "21");
    E_Saln = named<QLineEdit>("E_Saln", default_salinity_psu);
    CB_Water = named<QCheckBox>("CB_Water", "Water Correction");
    B_WaterFile = named<QPushButton>("B_WaterFile", "Water File...");
    B_SaveWCorrections = named<QPushButton>("B_SaveWCorrections", "Save w/Corrections");
    // The casts give the braced list one pointer type, as a range-for over an initializer_list
    // needs when the widget types differ.
    for (QWidget* hidden : {static_cast<QWidget*>(CB_Water), static_cast<QWidget*>(B_WaterFile),
                            static_cast<QWidget*>(B_SaveWCorrections)})
        hidden->hide();

    // Three columns: the checkbox or caption, the edit, and the unit or the up and down arrows.
    auto* preview = new QGridLayout(GB_Preview);
    preview->addWidget(CB_Temp, 0, 0);
    preview->addWidget(E_Temp, 0, 1);
    preview->addWidget(new QLabel("C"), 0, 2);
    preview->addWidget(CB_Saln, 1, 0);
    preview->addWidget(E_Saln, 1, 1);
    preview->addWidget(new QLabel("psu"), 1, 2);
    // Spans all three columns, like the method row below it.
    preview->addWidget(CB_Scat, 2, 0, 1, 3);
    // The method names are long; the list gets a row of its own.
    auto* method_row = new QHBoxLayout;
    method_row->addWidget(PD_Scattering, 1);
    method_row->addWidget(B_ScatteringHelp);
    preview->addLayout(method_row, 3, 0, 1, 3);
    preview->addWidget(new QLabel("reference wavelength:"), 4, 0);
    preview->addWidget(E_ScatWL, 4, 1);
    auto* arrows = new QVBoxLayout;
    // Zero spacing stacks the two arrow buttons as one spin control beside E_ScatWL.
    arrows->setSpacing(0);
    arrows->addWidget(UD_ScatWL_Up);
    arrows->addWidget(UD_ScatWL_Down);
    preview->addLayout(arrows, 4, 2);
    // Defaults to 0.56, the e_c value the Röttgers explanation gives; the tooltip states the range
    // 0 < e_c <= 1.
    E_Acceptance = named<QLineEdit>("E_Acceptance", "0.56");
    E_Acceptance->setToolTip("Share of the scattered light the attenuation tube misses the R\u00f6ttgers correction "
                             "assumes (0 < e_c <= 1)");
    preview->addWidget(named<QLabel>("L_Acceptance", "R\u00f6ttgers acceptance e_c:"), 5, 0);
    preview->addWidget(E_Acceptance, 5, 1);
    // Only the edit column stretches, so the captions and units keep their natural width.
    preview->setColumnStretch(1, 1);

    GB_Information = named<QGroupBox>("GB_Information", "Information and Statistics");
    L_Clock = status_label("L_Clock");
    L_Clock->setAlignment(Qt::AlignRight);
    L_TimeStamp = status_label("L_TimeStamp");
    L_Serial = status_label("L_Serial");
    L_FacCalTemp = status_label("L_FacCalTemp");
    L_Progress = status_label("L_Progress");
    L_InternalTemp = status_label("L_InternalTemp");
    L_ExternalTemp = status_label("L_ExternalTemp");
    L_DevFileTempCal = status_label("L_DevFileTempCal");
    L_SizeOfFile = status_label("L_SizeOfFile");
    L_Disconnections = status_label("L_Disconnections");
    L_NotSaving = status_label("L_NotSaving");
    // The lines that may need action have a warning sign beside them, shown
    // while they do (label_sink::on_status_label).
    const auto sign_beside = [](const char* name, QLabel* line) {
        auto* sign = named<QLabel>(name);
        sign->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        sign->hide();
        auto* row = new QHBoxLayout;
        row->addWidget(sign);
        row->addWidget(line, 1);
        return std::pair{sign, row};
    };
    // Structured bindings cannot name members, so the signs are copied into the members on the
    // next lines.
    auto [progress_sign, progress_row] = sign_beside("L_ProgressSign", L_Progress);
    auto [not_saving_sign, not_saving_row] = sign_beside("L_NotSavingSign", L_NotSaving);
    L_ProgressSign = progress_sign;
    L_NotSavingSign = not_saving_sign;
    auto* information = new QVBoxLayout(GB_Information);
    // The fixed order places L_Progress, with its sign, after L_FacCalTemp, and L_NotSaving last.
    for (QLabel* label : {L_Clock, L_TimeStamp, L_Serial, L_FacCalTemp}) information->addWidget(label);
    information->addLayout(progress_row);
    for (QLabel* label : {L_InternalTemp, L_ExternalTemp, L_DevFileTempCal, L_SizeOfFile, L_Disconnections})
        information->addWidget(label);
    information->addLayout(not_saving_row);
    // Keeps the lines at the top of the group when it is taller than its lines.
    information->addStretch();

    B_SaveRaw = named<QPushButton>("B_SaveRaw", "Save Raw Data");
    B_SaveCorrected = named<QPushButton>("B_SaveCorrected", "Save Corrected Data");
    B_SaveBinary = named<QPushButton>("B_SaveBinary", "Save Binary");
    // Hidden before they are added to the layout, so they never flash on screen.
    for (QPushButton* hidden : {B_SaveRaw, B_SaveCorrected, B_SaveBinary}) hidden->hide();

    auto* controls = named<QWidget>("P_AcquisitionControls");
    auto* controls_layout = new QVBoxLayout(controls);
    controls_layout->setContentsMargins(0, 0, 0, 0);
    controls_layout->addWidget(GB_Preview);
    // Stretch 1 gives any extra height to the information group, not to the preview group.
    controls_layout->addWidget(GB_Information, 1);
    for (QPushButton* hidden : {B_SaveRaw, B_SaveCorrected, B_SaveBinary}) controls_layout->addWidget(hidden);
    controls_layout->addWidget(CB_Water);
    controls_layout->addWidget(B_WaterFile);
    controls_layout->addWidget(B_SaveWCorrections);

    // The port, the device file and Start and Stop stay in sight; what is
    // below them scrolls when the window is shorter than it.
    auto* page = new QVBoxLayout(this);
    page->addLayout(link);
    // Stretch 1 lets the scrolling part take all the height left below the fixed grid.
    page->addWidget(scrolling(controls, "SA_AcquisitionControls"), 1);
}

}  // namespace brinmar::qt
