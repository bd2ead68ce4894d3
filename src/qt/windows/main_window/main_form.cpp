/*
 * Builds the main window's widgets: a left panel with two tabs and three plot buttons, split from
 * two stacked graph panels. Once bound to the TF_Main model, it turns each widget signal, menu
 * action and timer tick into a model call made through run. run passes the call through the
 * model's run_handler, redraws every widget from the model in sync, calls the after-each-call hook
 * and then quits if the model asked to exit. While sync draws, syncing_ is set, so the tab and
 * port-number signals raised by drawing do not call back into the model. Until bind has run, run
 * and sync do nothing and closing is accepted at once.
 */
#include "qt/windows/main_window/main_form.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/acquisition_session.h"
#include "app/main_window.h"
#include "app/post_processing_commands.h"
#include "qt/adapters/serial.h"
#include "qt/windows/main_window/acquisition_tab.h"
#include "qt/windows/main_window/post_processing_tab.h"
#include "qt/adapters/qt_text.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// These are starting sizes; the splitters give the graphs what is left over. The graphs get 970 −
// 307 = 663 pixels of width, and the lower graph gets 656 − 346 = 310 pixels of height.
constexpr int left_panel_width = 307;    // pixels
constexpr int upper_graph_height = 346;  // pixels
constexpr int client_width = 970;        // pixels
constexpr int client_height = 656;       // pixels

// Widget setters that do nothing when the widget already shows the value, so
// that drawing the model keeps the cursor of an edit being typed in and
// fires no change signal.
void show_text(QLineEdit* edit, const std::string& text) {
    const QString wanted = to_qstring(text);
    if (edit->text() != wanted) edit->setText(wanted);
}

void show_text(QLabel* label, const std::string& text) {
    const QString wanted = to_qstring(text);
    if (label->text() != wanted) label->setText(wanted);
}

void show_check(QCheckBox* box, const check_box& model) {
    if (box->isChecked() != model.Checked) box->setChecked(model.Checked);
    // isVisibleTo(parent) asks whether the box would show once its parent does. isVisible is false
    // for every widget while the window is still hidden, so comparing against it would call
    // setVisible on every draw before the window first appears.
    if (box->isVisibleTo(box->parentWidget()) != model.Visible) box->setVisible(model.Visible);
}

// A refused text is marked at its box: a red frame, a warning sign, and the
// reason as the box's tool tip (its own tip comes back once the text reads).
void show_error(QLineEdit* edit, const std::string& error) {
    const QString reason = to_qstring(error);
    // The reason last shown is kept in a dynamic property, so an unchanged reason returns here
    // without restyling the box.
    if (edit->property("refusal").toString() == reason) return;
    // This line is first reached only with a non-empty reason. An unset property reads as an empty
    // string, so an empty reason returned above. The tip saved here is therefore the box's own,
    // taken before any refusal replaces it.
    if (!edit->property("own_tip").isValid()) edit->setProperty("own_tip", edit->toolTip());
    edit->setProperty("refusal", reason);
    // The warning sign is a trailing action found by its object name. It is created once, then
    // only shown or hidden.
    auto* sign = edit->findChild<QAction*>(QStringLiteral("A_Refusal"));
    // An empty reason undoes the whole marking: it clears the style sheet, restores the saved tip
    // and hides the sign.
    if (reason.isEmpty()) {
        edit->setStyleSheet(QString());
        edit->setToolTip(edit->property("own_tip").toString());
        if (sign) sign->setVisible(false);
        return;
    }
    // This style sheet replaces any the box had; clearing it above leaves the box with no style
    // sheet at all.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c00000; }"));
    edit->setToolTip(reason);
    if (!sign) {
        sign = edit->addAction(edit->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
        sign->setObjectName(QStringLiteral("A_Refusal"));
    }
    sign->setToolTip(reason);
    sign->setVisible(true);
}

void show_edit(QLineEdit* edit, const edit_box& model) {
    // The text goes first, so the refusal marking sits on the text the model holds.
    show_text(edit, model.Text);
    show_error(edit, model.Error);
    if (edit->isVisibleTo(edit->parentWidget()) != model.Visible) edit->setVisible(model.Visible);
}

// A list whose text can be typed keeps the typed text while nothing is
// selected.
void show_list(QComboBox* combo, const list_box& model) {
    // The list is rebuilt only when its count or any item text differs, because clear() drops the
    // selection and any typed text. For example, model items {"a","b"} against shown {"a","c"}
    // cause a rebuild, while identical items leave the widget alone.
    QStringList items;
    for (const auto& item : model.Items) items << to_qstring(item);
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == items[i];
    if (!same) {
        combo->clear();
        combo->addItems(items);
    }
    // A model index below zero means nothing is selected. A valid index is set only when it
    // differs, so an unchanged index raises no change signal.
    if (model.ItemIndex >= 0 && combo->currentIndex() != model.ItemIndex) combo->setCurrentIndex(model.ItemIndex);
    if (model.ItemIndex < 0 && !combo->isEditable()) combo->setCurrentIndex(-1);
}

// Comparing before setting avoids re-enabling a whole subtree, such as the post-processing tab, on
// every draw.
void show_enabled(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

// place_frame depends on this vertical layout being present and having no margins, so a placed
// frame fills the panel.
QWidget* graph_panel(const char* name) {
    auto* panel = named<QWidget>(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

void place_frame(QWidget* panel, QWidget* frame) {
    auto* layout = panel->layout();
    // takeAt(0) empties the layout one item at a time until it returns null. The old frame is
    // detached rather than deleted, so the panel no longer destroys it; only the layout item is
    // freed.
    while (auto* old = layout->takeAt(0)) {
        if (old->widget()) old->widget()->setParent(nullptr);
        delete old;
    }
    layout->addWidget(frame);
}

}  // namespace

// Each sink writes into a widget. The clock sink uses clock_label_, which is assigned in the body,
// so the clock sink must not be called before the constructor finishes.
main_form::main_form()
    : caption_([this](const QString& text) { setWindowTitle(text); }),
      status_line_([this](const QString& text) { statusBar()->showMessage(text); }),
      clock_([this](const QString& text) { clock_label_->setText(text); }) {
    setObjectName("TF_Main");
    setWindowTitle("Brinmar");

    // The tabs are created without a parent; addTab makes the tab widget their parent.
    RealTime = new acquisition_tab;
    PostProcess = new post_processing_tab;
    // The clock is drawn into a label inside the acquisition tab, not into a label of the window
    // itself.
    clock_label_ = RealTime->L_Clock;
    PageControl1 = named<QTabWidget>("PageControl1");
    PageControl1->addTab(RealTime, "Data Acquisition");
    PageControl1->addTab(PostProcess, "Post Processing");

    B_PlotTime = named<QPushButton>("B_PlotTime", "Plot Time");
    B_PlotDepth = named<QPushButton>("B_PlotDepth", "Plot Depth");
    B_PlotSpectrum = named<QPushButton>("B_PlotSpectrum", "Plot Spectrum");
    auto* plot_buttons = new QHBoxLayout;
    for (auto* button : {B_PlotTime, B_PlotDepth, B_PlotSpectrum}) plot_buttons->addWidget(button);

    auto* left = named<QWidget>("P_Left");
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(4, 4, 4, 4);
    left_layout->addWidget(PageControl1, 1);
    left_layout->addLayout(plot_buttons);

    P_UpperGraph = graph_panel("P_UpperGraph");
    P_LowerGraph = graph_panel("P_LowerGraph");
    Splitter2 = named<QSplitter>("Splitter2", Qt::Vertical);
    Splitter2->addWidget(P_UpperGraph);
    Splitter2->addWidget(P_LowerGraph);
    // The upper graph starts at 346 pixels and the lower one at 656 − 346 = 310.
    Splitter2->setSizes({upper_graph_height, client_height - upper_graph_height});

    Splitter1 = named<QSplitter>("Splitter1", Qt::Horizontal);
    Splitter1->addWidget(left);
    Splitter1->addWidget(Splitter2);
    // Only the graph side stretches, so widening the window grows the graphs while the left panel
    // keeps its width.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({left_panel_width, client_width - left_panel_width});
    setCentralWidget(Splitter1);
    statusBar()->setObjectName("StatusBar1");

    // Neither timer starts here. bind starts Timer2, and sync starts or stops Timer1 according to
    // the session's Timer1_Enabled.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(1000);

    resize(client_width, client_height);
}

main_form::~main_form() = default;

void main_form::place_upper_frame(QWidget* frame) { place_frame(P_UpperGraph, frame); }
void main_form::place_lower_frame(QWidget* frame) { place_frame(P_LowerGraph, frame); }

// This returns null for an unknown name, for separators (which get no entry) and for any name
// before bind has built the menus.
QAction* main_form::menu_action(const std::string& name) const {
    const auto found = menu_actions_.find(name);
    return found == menu_actions_.end() ? nullptr : found->second;
}

// The order matters. The handler runs first, sync then draws its outcome, the hook lets other
// windows draw, and the exit check comes last. QCoreApplication::exit only makes the event loop
// return once control gets back to it, so drawing finishes first.
void main_form::run(const std::function<void()>& handler) {
    if (!main_) return;
    main_->run_handler(handler);
    sync();
    if (after_each_call_) after_each_call_();
    end_if_asked();
}

void main_form::end_if_asked() {
    // "Exit" ends the program at once; the model has already brought a
    // running acquisition to a clean end.
    if (main_ && main_->exit_requested()) QCoreApplication::exit(0);
}

// main_ is stored first because build_menus and both tab binders read from the model through it.
void main_form::bind(TF_Main& main, std::function<void()> after_each_call, std::function<void()> show_scattering_help) {
    main_ = &main;
    after_each_call_ = std::move(after_each_call);
    show_scattering_help_ = std::move(show_scattering_help);

    build_menus();
    bind_acquisition_tab();
    bind_post_processing_tab();

    // sync sets the current tab, which emits currentChanged. Without the syncing_ check, drawing
    // the model's own tab would call PageControl1Change again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!syncing_) run([this, index] { main_->PageControl1Change(index); });
    });
    connect(B_PlotTime, &QPushButton::clicked, this, [this] { run([this] { main_->run_command(action_id::A_Time); }); });
    connect(B_PlotDepth, &QPushButton::clicked, this,
            [this] { run([this] { main_->run_command(action_id::A_Depth); }); });
    connect(B_PlotSpectrum, &QPushButton::clicked, this,
            [this] { run([this] { main_->run_command(action_id::A_Spectra); }); });

    // The measured time covers the whole run call: the tick, the redraw and the after-each-call
    // hook.
    connect(Timer1, &QTimer::timeout, this, [this] {
        const auto start = std::chrono::steady_clock::now();
        run([this] { main_->Timer1Timer(); });
        if (on_tick_timed) on_tick_timed(std::chrono::steady_clock::now() - start);
    });
    connect(Timer2, &QTimer::timeout, this, [this] { run([this] { main_->Timer2Timer(); }); });
    // Timer2Timer is called once straight away so the clock shows before the first second has
    // passed. That call bypasses run, so the sync below draws its result.
    Timer2->start();
    main.Timer2Timer();

    sync();
}

void main_form::build_menus() {
    auto& bar = *menuBar();
    // Clearing both the bar and the map lets the menus be rebuilt from the model without leaving
    // stale entries in menu_actions_.
    bar.clear();
    menu_actions_.clear();
    for (const auto& model_menu : main_->menus.menus()) {
        auto* menu = bar.addMenu(to_qstring(model_menu.caption));
        // Hovering a top-level menu's title shows that menu's hint, but only for menus that have
        // one.
        if (!model_menu.hint.empty()) {
            const std::string hint = model_menu.hint;
            connect(menu->menuAction(), &QAction::hovered, this, [this, hint] { main_->show_hint(hint); });
        }
        for (const auto& item : model_menu.items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            // The caption and shortcut are looked up with the command table, so an item tied to a
            // command shows that command's text and key.
            auto* action = menu->addAction(to_qstring(menu_bar::caption_of(item, main_->commands)));
            action->setObjectName(to_qstring(item.name));
            const auto shortcut = menu_bar::shortcut_of(item, main_->commands);
            if (!shortcut.empty()) action->setShortcut(QKeySequence(to_qstring(shortcut)));
            action->setCheckable(item.checkable);
            // The name and hint are copied so that each lambda owns its own strings rather than
            // pointing into the model's menu items.
            const std::string name = item.name;
            const std::string hint = item.hint;
            connect(action, &QAction::triggered, this, [this, name] {
                run([this, name] { main_->run_menu_item(name); });
            });
            connect(action, &QAction::hovered, this, [this, hint] { main_->show_hint(hint); });
            // If two items share a name, the later one takes the map entry.
            menu_actions_[name] = action;
        }
    }
}

void main_form::apply_corrections() {
    run([this] { main_->apply_correction_controls(); });
}

void main_form::bind_correction(QCheckBox* box, check_box& state) {
    // clicked is emitted by a user's click but not by setChecked, so show_check in sync does not
    // feed back into the model. The state is captured by reference, so the model field must
    // outlive this connection.
    connect(box, &QCheckBox::clicked, this, [this, &state](bool checked) {
        state.Checked = checked;
        apply_corrections();
    });
}

void main_form::bind_correction(QComboBox* list, list_box& state) {
    // activated is emitted only by user choice, not by setCurrentIndex in show_list. The chosen
    // index is stored before the corrections run.
    connect(list, &QComboBox::activated, this, [this, &state](int index) {
        state.ItemIndex = index;
        apply_corrections();
    });
}

void main_form::bind_correction(QLineEdit* edit, edit_box& state) {
    // textEdited is emitted on typing but not by setText, unlike textChanged. Each keystroke
    // stores the text and applies the corrections.
    connect(edit, &QLineEdit::textEdited, this, [this, &state](const QString& text) {
        state.Text = to_std_string(text);
        apply_corrections();
    });
}

void main_form::bind_acquisition_tab() {
    auto& tab = *RealTime;
    auto& model = main_->RealTime;

    connect(tab.B_Device, &QPushButton::clicked, this, [this] { run([this] { main_->B_DeviceClick(); }); });
    // The device text is only stored here; nothing runs until B_Device is clicked.
    connect(tab.E_Device, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.E_Device.Text = to_std_string(text); });
    // valueChanged is also emitted by setValue in sync, so the syncing_ check keeps a redraw from
    // becoming a port change.
    connect(tab.UD_Port, &QSpinBox::valueChanged, this, [this](int position) {
        if (!syncing_) run([this, position] { main_->UD_PortClick(position); });
    });
    fill_port_list();
    // Item data holds the bare device, while the shown text may carry " - description", so the
    // data is what is passed on.
    connect(tab.CB_PortList, &QComboBox::activated, this, [this](int index) {
        choose_port(RealTime->CB_PortList->itemData(index).toString());
    });
    // This relies on the port list being editable, because lineEdit() returns null otherwise. A
    // typed port is taken on Return.
    connect(tab.CB_PortList->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { choose_port(RealTime->CB_PortList->currentText()); });

    connect(tab.B_Start, &QPushButton::clicked, this, [this] { run([this] { main_->run_command(action_id::A_Start); }); });
    connect(tab.B_Stop, &QPushButton::clicked, this, [this] { run([this] { main_->run_command(action_id::A_Stop); }); });
    connect(tab.B_SaveBinary, &QPushButton::clicked, this,
            [this] { run([this] { main_->run_command(action_id::A_SaveBinary); }); });
    connect(tab.B_SaveWCorrections, &QPushButton::clicked, this,
            [this] { run([this] { main_->run_command(action_id::A_SaveWCorrections); }); });
    // Saving raw data calls the session directly instead of going through the command table.
    connect(tab.B_SaveRaw, &QPushButton::clicked, this, [this] { run([this] { main_->session().B_SaveRawClick(); }); });

    bind_correction(tab.CB_Temp, model.CB_Temp);
    bind_correction(tab.CB_Saln, model.CB_Saln);
    bind_correction(tab.CB_Scat, model.CB_Scat);
    bind_correction(tab.PD_Scattering, model.PD_Scattering);
    bind_correction(tab.E_Temp, model.E_Temp);
    bind_correction(tab.E_Saln, model.E_Saln);
    // Each keystroke is stored, but the corrections are applied only on editingFinished (Return or
    // loss of focus), so a half-typed value is not applied.
    connect(tab.E_Acceptance, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.E_Acceptance.Text = to_std_string(text); });
    connect(tab.E_Acceptance, &QLineEdit::editingFinished, this, [this] { apply_corrections(); });
    connect(tab.E_ScatWL, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.E_ScatWL.Text = to_std_string(text); });
    // The wavelength typed in is acted on when Return is pressed; the two arrow buttons step it up
    // or down through the session.
    connect(tab.E_ScatWL, &QLineEdit::returnPressed, this,
            [this] { run([this] { main_->session().E_ScatWLEnter(); }); });
    connect(tab.UD_ScatWL_Up, &QToolButton::clicked, this,
            [this] { run([this] { main_->session().UD_ScatWLClick(true); }); });
    connect(tab.UD_ScatWL_Down, &QToolButton::clicked, this,
            [this] { run([this] { main_->session().UD_ScatWLClick(false); }); });
    // The help button does nothing unless bind was given a help hook.
    connect(tab.B_ScatteringHelp, &QToolButton::clicked, this, [this] {
        if (show_scattering_help_) show_scattering_help_();
    });
}

void main_form::bind_post_processing_tab() {
    auto& tab = *PostProcess;
    auto& model = main_->PostProcess;

    connect(tab.B_LoadData, &QPushButton::clicked, this,
            [this] { run([this] { main_->post_processing().B_OpenHYPClick(); }); });
    connect(tab.B_LoadWater, &QPushButton::clicked, this,
            [this] { run([this] { main_->post_processing().B_LoadWaterClick(); }); });
    connect(tab.B_LoadCTD, &QPushButton::clicked, this,
            [this] { run([this] { main_->run_command(action_id::A_LoadCTD); }); });
    connect(tab.B_SavePost, &QPushButton::clicked, this,
            [this] { run([this] { main_->post_processing().B_SavePostClick(); }); });

    bind_correction(tab.CB_Temp, model.CB_Temp);
    bind_correction(tab.CB_Saln, model.CB_Saln);
    bind_correction(tab.CB_Scat, model.CB_Scat);
    bind_correction(tab.CB_Water, model.CB_Water);

    // Typing into a source list leaves nothing selected; the next correction
    // control then refuses the list.
    const auto bind_source = [this](QComboBox* combo, list_box& state, void (post_processing_commands::*click)()) {
        connect(combo, &QComboBox::activated, this, [this, &state, click](int index) {
            state.ItemIndex = index;
            run([this, click] { (main_->post_processing().*click)(); });
        });
    };
    bind_source(tab.PD_TempSource, model.PD_TempSource, &post_processing_commands::PD_TempSourceClick);
    bind_source(tab.PD_SalnSource, model.PD_SalnSource, &post_processing_commands::PD_SalnSourceClick);
    bind_correction(tab.PD_Scattering, model.PD_Scattering);
    bind_correction(tab.E_Temp, model.E_Temp);
    bind_correction(tab.E_Saln, model.E_Saln);
    connect(tab.E_ScatWL, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.E_ScatWL.Text = to_std_string(text); });
    connect(tab.E_ScatWL, &QLineEdit::returnPressed, this,
            [this] { run([this] { main_->post_processing().E_ScatWLKeyDown1(); }); });
    connect(tab.UpDown1_Up, &QToolButton::clicked, this,
            [this] { run([this] { main_->post_processing().UpDown1Click(true); }); });
    connect(tab.UpDown1_Down, &QToolButton::clicked, this,
            [this] { run([this] { main_->post_processing().UpDown1Click(false); }); });
    connect(tab.B_ScatteringHelp, &QToolButton::clicked, this, [this] {
        if (show_scattering_help_) show_scattering_help_();
    });

    bind_correction(tab.CB_Residual, model.CB_Residual);
    bind_correction(tab.CB_Bin, model.CB_Bin);
    bind_correction(tab.PD_BinStatistic, model.PD_BinStatistic);
    // Applied when the typing is done: a half-typed bin or lag is no setting.
    for (auto [edit, state] : {std::pair{tab.E_Bin, &model.E_Bin}, std::pair{tab.E_TimeLag, &model.E_TimeLag}}) {
        connect(edit, &QLineEdit::textEdited, this, [state](const QString& text) { state->Text = to_std_string(text); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { apply_corrections(); });
    }
    bind_correction(tab.PD_LagRelation, model.PD_LagRelation);
    // The hook runs after run, so the model's new state has already been drawn when the estimate
    // is shown.
    connect(tab.B_TimeLag, &QPushButton::clicked, this, [this] {
        run([this] { main_->post_processing().B_TimeLagClick(); });
        if (on_time_lag) on_time_lag();
    });

    bind_correction(tab.CB_PlotResidual, model.CB_PlotResidual);
    bind_correction(tab.CB_Flags, model.CB_Flags);
    bind_correction(tab.CB_FlagsExclude, model.CB_FlagsExclude);
    bind_correction(tab.CB_Switching, model.CB_Switching);
    bind_correction(tab.PD_SwitchingFrom, model.PD_SwitchingFrom);
    bind_correction(tab.PD_ParticulateSpan, model.PD_ParticulateSpan);
    // The same pattern is used for these seven boxes: keystrokes are stored, and the corrections
    // are applied when editing finishes.
    for (auto [edit, state] : {std::pair{tab.E_Acceptance, &model.E_Acceptance},
                               std::pair{tab.E_ResidualRef, &model.E_ResidualRef},
                               std::pair{tab.E_SwitchChannel, &model.E_SwitchChannel},
                               std::pair{tab.E_SwitchStep, &model.E_SwitchStep},
                               std::pair{tab.E_SwitchDuration, &model.E_SwitchDuration},
                               std::pair{tab.E_SwitchFlush, &model.E_SwitchFlush},
                               std::pair{tab.E_SwitchMaxEdge, &model.E_SwitchMaxEdge}}) {
        connect(edit, &QLineEdit::textEdited, this, [state](const QString& text) { state->Text = to_std_string(text); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { apply_corrections(); });
    }
    connect(tab.B_LoadSchedule, &QPushButton::clicked, this,
            [this] { run([this] { main_->post_processing().B_LoadScheduleClick(); }); });
    connect(tab.B_SaveParticulate, &QPushButton::clicked, this,
            [this] { run([this] { main_->post_processing().B_SaveParticulateClick(); }); });
}

// Each item shows "device - description", or the device alone when there is no description, and
// stores the device as its data.
void main_form::fill_port_list() {
    auto* list = RealTime->CB_PortList;
    list->clear();
    for (const auto& port : available_serial_ports()) {
        QString text = to_qstring(port.device);
        if (!port.description.empty()) text += " - " + to_qstring(port.description);
        list->addItem(text, to_qstring(port.device));
    }
    // Index −1 leaves no port selected; sync then shows the port from the settings as edit text.
    list->setCurrentIndex(-1);
}

void main_form::choose_port(const QString& text) {
    // The text is trimmed before it reaches the model, so " COM3 " becomes "COM3".
    const std::string port = to_std_string(text.trimmed());
    run([this, port] { main_->choose_port(port); });
}

void main_form::sync() {
    if (!main_) return;
    // syncing_ stays set for the whole draw, so guarded signals raised here do not reach the
    // model.
    syncing_ = true;
    const TF_Main& main = *main_;
    const auto& commands = main.commands;
    const auto enabled = [&commands](action_id id) { return commands[id].enabled; };

    if (PageControl1->currentIndex() != main.active_tab) PageControl1->setCurrentIndex(main.active_tab);

    for (const auto& model_menu : main.menus.menus())
        for (const auto& item : model_menu.items) {
            if (item.separator) continue;
            auto* action = menu_action(item.name);
            if (!action) continue;
            // An item's enabled state comes from the command table. Its visible and checked states
            // come from the item itself, and the checked state is set only on checkable items.
            const bool on = menu_bar::enabled_of(item, commands);
            if (action->isEnabled() != on) action->setEnabled(on);
            if (action->isVisible() != item.visible) action->setVisible(item.visible);
            if (item.checkable && action->isChecked() != item.checked) action->setChecked(item.checked);
        }

    show_enabled(B_PlotTime, enabled(action_id::A_Time));
    show_enabled(B_PlotDepth, enabled(action_id::A_Depth));
    show_enabled(B_PlotSpectrum, enabled(action_id::A_Spectra));

    // The session is read only when the model holds its parts; otherwise the session-dependent
    // controls and Timer1 keep their last state.
    const bool has_session = main.holds_parts();
    const auto& real = main.RealTime;
    auto& tab = *RealTime;
    show_edit(tab.E_Device, real.E_Device);
    if (tab.UD_Port->value() != real.UD_Port) tab.UD_Port->setValue(real.UD_Port);
    // settings may be null. The port text is rewritten only while the user is not typing in the
    // box, so a half-typed port is not overwritten.
    if (main.settings) {
        const QString port = to_qstring(main.settings->portname);
        if (tab.CB_PortList->currentText() != port && !tab.CB_PortList->lineEdit()->hasFocus())
            tab.CB_PortList->setEditText(port);
    }
    show_enabled(tab.B_Start, enabled(action_id::A_Start));
    show_enabled(tab.B_Stop, enabled(action_id::A_Stop));
    show_enabled(tab.B_SaveBinary, enabled(action_id::A_SaveBinary));
    show_enabled(tab.B_SaveWCorrections, enabled(action_id::A_SaveWCorrections));
    show_check(tab.CB_Temp, real.CB_Temp);
    show_check(tab.CB_Saln, real.CB_Saln);
    show_check(tab.CB_Scat, real.CB_Scat);
    show_list(tab.PD_Scattering, real.PD_Scattering);
    show_edit(tab.E_ScatWL, real.E_ScatWL);
    show_edit(tab.E_Temp, real.E_Temp);
    show_edit(tab.E_Saln, real.E_Saln);
    show_edit(tab.E_Acceptance, real.E_Acceptance);

    const auto& post = main.PostProcess;
    auto& ptab = *PostProcess;
    show_edit(ptab.E_File, post.E_File);
    show_edit(ptab.E_CTDFile, post.E_CTDFile);
    show_edit(ptab.E_Water, post.E_Water);
    show_text(ptab.L_WaterTemp, post.L_WaterTemp.Text);
    ptab.L_WaterTemp->setVisible(post.L_WaterTemp.Visible);
    show_enabled(ptab.B_LoadData, post.B_LoadData_Enabled);
    show_enabled(ptab.B_LoadWater, post.B_LoadWater_Enabled);
    show_enabled(ptab.B_SavePost, post.B_SavePost_Enabled);
    show_enabled(ptab.B_LoadCTD, enabled(action_id::A_LoadCTD));
    // The water panel's visibility comes from the model's flag; the panel starts hidden.
    ptab.P_Water->setVisible(main.water_panel_visible);
    show_check(ptab.CB_Temp, post.CB_Temp);
    show_check(ptab.CB_Saln, post.CB_Saln);
    show_check(ptab.CB_Scat, post.CB_Scat);
    show_check(ptab.CB_Water, post.CB_Water);
    show_list(ptab.PD_TempSource, post.PD_TempSource);
    show_list(ptab.PD_SalnSource, post.PD_SalnSource);
    show_list(ptab.PD_Scattering, post.PD_Scattering);
    show_edit(ptab.E_ScatWL, post.E_ScatWL);
    show_edit(ptab.E_Temp, post.E_Temp);
    show_edit(ptab.E_Saln, post.E_Saln);
    show_check(ptab.CB_Residual, post.CB_Residual);
    show_check(ptab.CB_Bin, post.CB_Bin);
    show_edit(ptab.E_Bin, post.E_Bin);
    show_list(ptab.PD_BinStatistic, post.PD_BinStatistic);
    show_edit(ptab.E_TimeLag, post.E_TimeLag);
    show_list(ptab.PD_LagRelation, post.PD_LagRelation);
    show_edit(ptab.E_Acceptance, post.E_Acceptance);
    show_edit(ptab.E_ResidualRef, post.E_ResidualRef);
    show_check(ptab.CB_PlotResidual, post.CB_PlotResidual);
    show_check(ptab.CB_Flags, post.CB_Flags);
    show_check(ptab.CB_FlagsExclude, post.CB_FlagsExclude);
    show_check(ptab.CB_Switching, post.CB_Switching);
    show_list(ptab.PD_SwitchingFrom, post.PD_SwitchingFrom);
    show_edit(ptab.E_SwitchChannel, post.E_SwitchChannel);
    show_edit(ptab.E_SwitchStep, post.E_SwitchStep);
    show_edit(ptab.E_SwitchDuration, post.E_SwitchDuration);
    show_edit(ptab.E_SwitchFlush, post.E_SwitchFlush);
    show_edit(ptab.E_SwitchMaxEdge, post.E_SwitchMaxEdge);
    show_list(ptab.PD_ParticulateSpan, post.PD_ParticulateSpan);
    show_edit(ptab.E_Schedule, post.E_Schedule);

    if (has_session) {
        const auto& controls = main_->session().controls;
        show_enabled(tab.B_Device, controls.B_Device_Enabled);
        show_enabled(tab.UD_Port, controls.port_enabled);
        // While a port named by its path is in use, its number means
        // nothing: the box beside it shows the port.
        const bool named_port_in_use = !controls.port_enabled && main.settings && !main.settings->portname.empty();
        // When the current visibility equals named_port_in_use, the box is in the wrong state, so
        // it is flipped.
        if (tab.UD_Port->isVisibleTo(&tab) == named_port_in_use) tab.UD_Port->setVisible(!named_port_in_use);
        show_enabled(tab.CB_PortList, controls.port_enabled);
        show_enabled(PostProcess, controls.post_processing_tab_enabled);
        // The page's widgets are disabled as a whole, and its tab in the tab bar is disabled as
        // well.
        PageControl1->setTabEnabled(TF_Main::post_processing_tab, controls.post_processing_tab_enabled);
        // Timer1 follows the session's flag: it is started only when it is stopped, and stopped
        // only when it is running.
        if (controls.Timer1_Enabled && !Timer1->isActive()) Timer1->start();
        if (!controls.Timer1_Enabled && Timer1->isActive()) Timer1->stop();
    }
    syncing_ = false;
}

// Before bind there is no model to ask, so the window closes.
void main_form::closeEvent(QCloseEvent* event) {
    if (!main_) {
        event->accept();
        return;
    }
    bool may_close = true;
    // The model's FormClose decides. When it returns false, the event is ignored and the window
    // stays open.
    main_->run_handler([this, &may_close] { may_close = main_->FormClose(); });
    if (!may_close) {
        event->ignore();
        return;
    }
    event->accept();
    // The plot and selected-data windows are windows of their own; closing
    // the main window ends the program whatever they show.
    QCoreApplication::exit(0);
}

}  // namespace brinmar::qt
