/*
 * Builds the post-processing page's widgets in group boxes: data file, water calibration,
 * corrections, further processing and filtered switching. The water box starts hidden. The groups
 * are laid out in grids inside a scrolling column, with Save placed below the scroll area. The
 * constructor only creates and places widgets with their starting texts and tool tips. main_form
 * connects their signals to the model and redraws their texts, checks and lists from it; the combo
 * boxes are created empty and receive their items that way.
 */
#include "qt/windows/main_window/post_processing_tab.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "qt/adapters/widget_names.h"
#include "qt/windows/main_window/scrolling_controls.h"

namespace brinmar::qt {

namespace {

// File boxes are read-only: they show file names the model sets, never typed ones.
QLineEdit* file_box(const char* name) {
    auto* box = named<QLineEdit>(name);
    box->setReadOnly(true);
    return box;
}

}  // namespace

post_processing_tab::post_processing_tab(QWidget* parent) : QWidget(parent) {
    setObjectName("TFr_PostProcess");

    B_LoadData = named<QPushButton>("B_LoadData", "Load ac Data");
    E_File = file_box("E_File");
    L_Unsaved = named<QLabel>("L_Unsaved", "Unsaved");
    // The unsaved marker starts hidden.
    L_Unsaved->hide();
    auto* file_panel = named<QGroupBox>("P_File", "Data File");
    auto* file_layout = new QVBoxLayout(file_panel);
    file_layout->addWidget(B_LoadData);
    file_layout->addWidget(E_File);
    file_layout->addWidget(L_Unsaved);

    P_Water = named<QGroupBox>("P_Water", "Water Calibration");
    B_LoadWater = named<QPushButton>("B_LoadWater", "Load Water");
    E_Water = file_box("E_Water");
    L_WaterTemp = named<QLabel>("L_WaterTemp", "Water calibration temperature:");
    CB_Water = named<QCheckBox>("CB_Water", "Apply Water Calibration");
    auto* water_layout = new QVBoxLayout(P_Water);
    water_layout->addWidget(B_LoadWater);
    water_layout->addWidget(E_Water);
    water_layout->addWidget(L_WaterTemp);
    water_layout->addWidget(CB_Water);
    // The water group starts hidden; main_form's sync shows it according to the model's
    // water_panel_visible.
    P_Water->hide();

    auto* corrections = named<QGroupBox>("P_Corrections", "Corrections");
    B_LoadCTD = named<QPushButton>("B_LoadCTD", "Load CTD Data");
    E_CTDFile = file_box("E_CTDFile");
    CB_Temp = named<QCheckBox>("CB_Temp", "Temperature");
    PD_TempSource = named<QComboBox>("PD_TempSource");
    // These starting values are replaced by the model's values on the first sync.
    E_Temp = named<QLineEdit>("E_Temp", "21");
    CB_Saln = named<QCheckBox>("CB_Saln", "Salinity");
    PD_SalnSource = named<QComboBox>("PD_SalnSource");
    E_Saln = named<QLineEdit>("E_Saln", default_salinity_psu);
    CB_Scat = named<QCheckBox>("CB_Scat", "Scattering Correction");
    PD_Scattering = named<QComboBox>("PD_Scattering");
    B_ScatteringHelp = named<QToolButton>("B_ScatteringHelp");
    B_ScatteringHelp->setText("?");
    B_ScatteringHelp->setToolTip("What the scattering corrections assume");
    E_ScatWL = named<QLineEdit>("E_ScatWL", "715");
    UpDown1_Up = named<QToolButton>("UpDown1_Up");
    UpDown1_Up->setArrowType(Qt::UpArrow);
    UpDown1_Down = named<QToolButton>("UpDown1_Down");
    UpDown1_Down->setArrowType(Qt::DownArrow);

    // The grid's columns hold the check box, the source list, the value box and the unit. Only the
    // source column stretches.
    auto* grid = new QGridLayout(corrections);
    grid->addWidget(B_LoadCTD, 0, 0);
    // The CTD file box spans columns 1 to 3, beside its load button.
    grid->addWidget(E_CTDFile, 0, 1, 1, 3);
    grid->addWidget(named<QLabel>("L_Source", "Source of Value"), 1, 1);
    grid->addWidget(CB_Temp, 2, 0);
    grid->addWidget(PD_TempSource, 2, 1);
    grid->addWidget(E_Temp, 2, 2);
    grid->addWidget(new QLabel("C"), 2, 3);
    grid->addWidget(CB_Saln, 3, 0);
    grid->addWidget(PD_SalnSource, 3, 1);
    grid->addWidget(E_Saln, 3, 2);
    grid->addWidget(new QLabel("psu"), 3, 3);
    grid->addWidget(CB_Scat, 4, 0, 1, 2);
    auto* method_row = new QHBoxLayout;
    method_row->addWidget(PD_Scattering, 1);
    method_row->addWidget(B_ScatteringHelp);
    // The scattering method row spans all four columns, with the list taking the width beside the
    // help button.
    grid->addLayout(method_row, 5, 0, 1, 4);
    grid->addWidget(new QLabel("reference wavelength:"), 6, 0, 1, 2);
    grid->addWidget(E_ScatWL, 6, 2);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(UpDown1_Up);
    arrows->addWidget(UpDown1_Down);
    // The up and down arrows are stacked with no spacing, in the unit column beside the
    // wavelength.
    grid->addLayout(arrows, 6, 3);
    grid->setColumnStretch(1, 1);
    // The left panel is narrow and the stretching column would squeeze the
    // box; a wavelength with decimals ("1000.25") must show whole.
    QStyleOptionFrame frame;
    // The frame option is filled the way a line edit fills it for its own size hint, so the style
    // adds the same frame and padding.
    frame.initFrom(E_ScatWL);
    frame.lineWidth = E_ScatWL->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, E_ScatWL);
    const int edit_margins = 2 * 2;  // QLineEdit keeps 2 pixels each side of its text
    // The width is the pixel width of "1000.25" plus 4. sizeFromContents then adds the style's
    // frame, and only the resulting width is used.
    const int text_width = E_ScatWL->fontMetrics().horizontalAdvance(QStringLiteral("1000.25")) + edit_margins;
    E_ScatWL->setMinimumWidth(
        E_ScatWL->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(text_width, 0), E_ScatWL).width());

    auto* processing = named<QGroupBox>("P_Processing", "Further Processing");
    CB_Residual = named<QCheckBox>("CB_Residual", "Residual temperature and scattering (Slade et al. 2010)");
    CB_Residual->setToolTip("Fits each record's residual temperature difference in the near infrared; replaces the "
                            "scattering method and adds the column dT");
    CB_Bin = named<QCheckBox>("CB_Bin", "Bin (average) data every so many points:");
    E_Bin = named<QLineEdit>("E_Bin", "6");
    E_Bin->setToolTip("A number of records, or seconds of record time with an s: 60s");
    PD_BinStatistic = named<QComboBox>("PD_BinStatistic");
    E_TimeLag = named<QLineEdit>("E_TimeLag", "0");
    E_TimeLag->setToolTip("Milliseconds added to each record's time when the CTD rows are merged");
    B_TimeLag = named<QPushButton>("B_TimeLag", "Launch Time Lag Utility");
    // This grid has the same four-column shape, with column 1 stretching; the long check boxes and
    // the time lag button span all of it.
    auto* processing_grid = new QGridLayout(processing);
    processing_grid->addWidget(CB_Residual, 0, 0, 1, 4);
    processing_grid->addWidget(CB_Bin, 1, 0, 1, 2);
    processing_grid->addWidget(E_Bin, 1, 2);
    processing_grid->addWidget(PD_BinStatistic, 1, 3);
    processing_grid->addWidget(named<QLabel>("L_TimeLag", "Time Lag"), 2, 0);
    processing_grid->addWidget(E_TimeLag, 2, 1);
    processing_grid->addWidget(new QLabel("ms"), 2, 2);
    PD_LagRelation = named<QComboBox>("PD_LagRelation");
    PD_LagRelation->setToolTip("How the series the lag is estimated from follows the CTD temperature: the meter's "
                               "own temperature rises with it, a channel whose value drops as the water warms "
                               "falls");
    // The lag relation's label spans two columns, so its list starts in column 2.
    processing_grid->addWidget(named<QLabel>("L_LagRelation", "As the water warms, the series"), 3, 0, 1, 2);
    processing_grid->addWidget(PD_LagRelation, 3, 2, 1, 2);
    processing_grid->addWidget(B_TimeLag, 4, 0, 1, 4);
    E_Acceptance = named<QLineEdit>("E_Acceptance", "0.56");
    E_Acceptance->setToolTip("Share of the scattered light the attenuation tube misses the R\u00f6ttgers correction "
                             "assumes (0 < e_c <= 1)");
    processing_grid->addWidget(named<QLabel>("L_Acceptance", "R\u00f6ttgers acceptance e_c"), 5, 0);
    processing_grid->addWidget(E_Acceptance, 5, 1);
    E_ResidualRef = named<QLineEdit>("E_ResidualRef", "730");
    processing_grid->addWidget(named<QLabel>("L_ResidualRef", "Residual reference"), 6, 0);
    processing_grid->addWidget(E_ResidualRef, 6, 1);
    processing_grid->addWidget(new QLabel("nm"), 6, 2);
    CB_PlotResidual = named<QCheckBox>("CB_PlotResidual", "Show \u0394T in the time plots");
    processing_grid->addWidget(CB_PlotResidual, 7, 0, 1, 4);
    CB_Flags = named<QCheckBox>("CB_Flags", "Quality flags (QARTOD): column and flagged points");
    CB_FlagsExclude = named<QCheckBox>("CB_FlagsExclude", "Leave records flagged fail out of bins and picks");
    processing_grid->addWidget(CB_Flags, 8, 0, 1, 4);
    processing_grid->addWidget(CB_FlagsExclude, 9, 0, 1, 4);
    processing_grid->setColumnStretch(1, 1);

    auto* switching = named<QGroupBox>("P_Switching", "Filtered Switching");
    CB_Switching = named<QCheckBox>("CB_Switching", "Mark filtered periods (Slade et al. 2010)");
    PD_SwitchingFrom = named<QComboBox>("PD_SwitchingFrom");
    E_SwitchChannel = named<QLineEdit>("E_SwitchChannel", "660");
    E_SwitchStep = named<QLineEdit>("E_SwitchStep", "0.05");
    E_SwitchDuration = named<QLineEdit>("E_SwitchDuration", "120");
    B_LoadSchedule = named<QPushButton>("B_LoadSchedule", "Load Valve Schedule");
    E_Schedule = file_box("E_Schedule");
    B_SaveParticulate = named<QPushButton>("B_SaveParticulate", "Save Particulate");
    auto* switching_grid = new QGridLayout(switching);
    switching_grid->addWidget(CB_Switching, 0, 0, 1, 3);
    switching_grid->addWidget(PD_SwitchingFrom, 1, 0, 1, 3);
    // A labelled box and its unit, one row of the group.
    const auto field_row = [&](const char* label_name, const char* label, QLineEdit* box, const char* unit, int row) {
        switching_grid->addWidget(named<QLabel>(label_name, label), row, 0);
        switching_grid->addWidget(box, row, 1);
        switching_grid->addWidget(new QLabel(unit), row, 2);
    };
    field_row("L_SwitchChannel", "c channel", E_SwitchChannel, "nm", 2);
    field_row("L_SwitchStep", "Smallest step", E_SwitchStep, "1/m", 3);
    field_row("L_SwitchDuration", "Shortest period", E_SwitchDuration, "s", 4);
    E_SwitchFlush = named<QLineEdit>("E_SwitchFlush", "30");
    E_SwitchFlush->setToolTip("Total water within this time of either end of a filtered period is left out of the "
                              "particulate file while the tubes flush");
    field_row("L_SwitchFlush", "Flush time", E_SwitchFlush, "s", 5);
    E_SwitchMaxEdge = named<QLineEdit>("E_SwitchMaxEdge", "60");
    E_SwitchMaxEdge->setToolTip("A filtered period begins and ends with a sharp step in c: three quarters of its "
                                "depth within this time of the step");
    field_row("L_SwitchMaxEdge", "Longest edge", E_SwitchMaxEdge, "s", 6);
    PD_ParticulateSpan = named<QComboBox>("PD_ParticulateSpan");
    PD_ParticulateSpan->setToolTip("Records before the first or after the last filtered period, whose dissolved "
                                   "part is the nearest period's held: marked in the particulate file, or left out");
    switching_grid->addWidget(named<QLabel>("L_ParticulateSpan", "Beyond the periods"), 7, 0);
    switching_grid->addWidget(PD_ParticulateSpan, 7, 1, 1, 2);
    switching_grid->addWidget(B_LoadSchedule, 8, 0, 1, 3);
    switching_grid->addWidget(E_Schedule, 9, 0, 1, 3);
    switching_grid->addWidget(B_SaveParticulate, 10, 0, 1, 3);
    switching_grid->setColumnStretch(1, 1);

    B_SavePost = named<QPushButton>("B_SavePost", "Save");

    // The groups are stacked in one column; the trailing stretch keeps them at the top when there
    // is room to spare.
    auto* controls = named<QWidget>("P_PostControls");
    auto* controls_layout = new QVBoxLayout(controls);
    controls_layout->setContentsMargins(0, 0, 0, 0);
    controls_layout->addWidget(file_panel);
    controls_layout->addWidget(P_Water);
    controls_layout->addWidget(corrections);
    controls_layout->addWidget(processing);
    controls_layout->addWidget(switching);
    controls_layout->addStretch(1);

    // On a laptop's screen the controls are taller than the window: they
    // scroll, and Save stays in sight below them.
    auto* page = new QVBoxLayout(this);
    // The scroll area takes all spare height (stretch 1). Save is added after it, outside the
    // scroll, so it stays below.
    page->addWidget(scrolling(controls, "SA_PostControls"), 1);
    page->addWidget(B_SavePost);
}

}  // namespace brinmar::qt
