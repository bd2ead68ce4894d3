#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brinmar::qt {

// The "Post Processing" tab: its widgets, laid out, named after the controls
// they stand for. It holds no behaviour; the main form binds it to the model.
class post_processing_tab : public QWidget {
public:
    explicit post_processing_tab(QWidget* parent = nullptr);

    QPushButton* B_LoadData;  // "Load ac Data"
    QLineEdit* E_File;
    QLabel* L_Unsaved;        // hidden

    QGroupBox* P_Water;       // shown by "Show Water Corrections"
    QPushButton* B_LoadWater;
    QLineEdit* E_Water;
    QLabel* L_WaterTemp;
    QCheckBox* CB_Water;      // "Apply Water Calibration"

    QPushButton* B_LoadCTD;   // bound to "Load CTD Data"
    QLineEdit* E_CTDFile;
    QCheckBox* CB_Temp;
    QComboBox* PD_TempSource;
    QLineEdit* E_Temp;
    QCheckBox* CB_Saln;
    QComboBox* PD_SalnSource;
    QLineEdit* E_Saln;
    QCheckBox* CB_Scat;       // "Scattering Correction"
    QComboBox* PD_Scattering;
    QToolButton* B_ScatteringHelp;
    QLineEdit* E_ScatWL;
    QToolButton* UpDown1_Up;
    QToolButton* UpDown1_Down;

    // Processing beyond the standard corrections.
    QCheckBox* CB_Residual;
    QCheckBox* CB_Bin;  // "Bin (average) data every so many points:"
    QLineEdit* E_Bin;
    QComboBox* PD_BinStatistic;
    QLineEdit* E_TimeLag;  // ms
    QComboBox* PD_LagRelation;  // how the lag's series follows the CTD temperature
    QPushButton* B_TimeLag;  // "Launch Time Lag Utility"
    QLineEdit* E_Acceptance;   // e_c of the Röttgers correction
    QLineEdit* E_ResidualRef;  // nm
    QCheckBox* CB_PlotResidual;
    QCheckBox* CB_Flags;
    QCheckBox* CB_FlagsExclude;
    QCheckBox* CB_Switching;
    QComboBox* PD_SwitchingFrom;
    QLineEdit* E_SwitchChannel;   // nm
    QLineEdit* E_SwitchStep;      // 1/m
    QLineEdit* E_SwitchDuration;  // s
    QLineEdit* E_SwitchFlush;     // s
    QLineEdit* E_SwitchMaxEdge;   // s
    QComboBox* PD_ParticulateSpan;
    QPushButton* B_LoadSchedule;
    QLineEdit* E_Schedule;
    QPushButton* B_SaveParticulate;

    QPushButton* B_SavePost;  // "Save"
};

}  // namespace brinmar::qt
