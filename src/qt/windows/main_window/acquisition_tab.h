#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace brinmar::qt {

// The "Data Acquisition" tab: its widgets, laid out, named after the controls
// they stand for. It holds no behaviour; the main form binds it to the model.
class acquisition_tab : public QWidget {
public:
    explicit acquisition_tab(QWidget* parent = nullptr);

    QSpinBox* UD_Port;          // the port number, 0 to 100
    QComboBox* CB_PortList;     // the ports the system reports; a device path may be typed
    QPushButton* B_Device;      // "Select Device File"
    QLineEdit* E_Device;
    QPushButton* B_Start;       // "Start (F1)"
    QPushButton* B_Stop;        // "Stop (F2)"

    QGroupBox* GB_Preview;      // "Preview Corrections"
    QCheckBox* CB_Temp;
    QCheckBox* CB_Saln;
    QCheckBox* CB_Scat;
    QComboBox* PD_Scattering;
    QToolButton* B_ScatteringHelp;
    QLineEdit* E_ScatWL;
    QToolButton* UD_ScatWL_Up;
    QToolButton* UD_ScatWL_Down;
    QLineEdit* E_Temp;
    QLineEdit* E_Saln;
    QLineEdit* E_Acceptance;  // e_c of the Röttgers correction
    // Present and hidden.
    QCheckBox* CB_Water;
    QPushButton* B_WaterFile;
    QPushButton* B_SaveWCorrections;

    QGroupBox* GB_Information;  // "Information and Statistics"
    QLabel* L_Clock;
    QLabel* L_TimeStamp;
    QLabel* L_Serial;
    QLabel* L_FacCalTemp;
    QLabel* L_Progress;
    QLabel* L_ProgressSign;  // a warning sign beside L_Progress while it says something needs action
    QLabel* L_InternalTemp;
    QLabel* L_ExternalTemp;
    QLabel* L_DevFileTempCal;
    QLabel* L_SizeOfFile;
    QLabel* L_Disconnections;  // ports that went away, seconds without data
    QLabel* L_NotSaving;       // why continuous saving stopped, as needing action
    QLabel* L_NotSavingSign;   // a warning sign beside L_NotSaving while it says anything

    // Present and hidden.
    QPushButton* B_SaveRaw;        // "Save Raw Data"
    QPushButton* B_SaveCorrected;
    QPushButton* B_SaveBinary;
};

}  // namespace brinmar::qt
