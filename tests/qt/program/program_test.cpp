// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user meets it: real windows on the offscreen platform,
// real files, and brinmar-sim on a pseudo-terminal behind the real serial
// link, driven by the real timers.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QScrollBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/data_set.h"
#include "data/raw_capture_import.h"
#include "data/netcdf/netcdf_writer.h"
#include "gui_driver.h"
#include "instrument/number_text.h"
#include "scratch_directory.h"
#include "sim_process.h"
#include "sim_truth.h"
#include "instrument/hyp_reader.h"
#include "qt/windows/main_window/acquisition_tab.h"
#include "qt/windows/main_window/main_form.h"
#include "qt/windows/main_window/post_processing_tab.h"
#include "qt/windows/dialogs/scattering_help_window.h"
#include "qt/program/program.h"
#include "qt/adapters/qt_plot.h"
#include "qt/windows/views/wavelength_plot_view.h"
#include "qt/windows/views/time_view.h"

namespace brinmar {
namespace {

using namespace std::chrono_literals;
using testing::scratch_directory;
using testing::sim_process;

const std::string examples = BRINMAR_EXAMPLES_DIR;
const std::string hyp_dev = examples + "/hyp_example.dev";
const std::string hyp_bin = examples + "/hyp_example.bin";

// Runs `act` on the modal window of type Window once one shows, looking
// every 50 ms for up to `seconds`: a window that an acquisition tick opens
// comes some ticks after the test asked for it.
template <typename Window>
void when_shown_within(std::function<void(Window&)> act, int seconds) {
    auto attempts = std::make_shared<int>(seconds * 20);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act = std::move(act), attempts, poll] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            act(*window);
            *poll = nullptr;  // breaks the cycle
        } else if (--*attempts > 0) {
            QTimer::singleShot(50, *poll);
        } else {
            ADD_FAILURE() << "the expected modal window did not show";
            *poll = nullptr;
        }
    };
    QTimer::singleShot(50, *poll);
}

// The points a view's channel holds.
int point_count(qt::qt_plot& plot, int channel) {
    auto* plottable = &plot.channel_plottable(channel);
    if (auto* graph = qobject_cast<QCPGraph*>(plottable)) return graph->data()->size();
    if (auto* curve = qobject_cast<QCPCurve*>(plottable)) return curve->data()->size();
    return -1;
}

class Program : public ::testing::Test {
protected:
    Program() {
        // Settings of the test's own, never the user's.
        setenv("BRINMAR_SETTINGS", dir.path("brinmar.ini").c_str(), 1);
    }

    QAction* menu_item(const char* name) { return app->form().menu_action(name); }

    // The program, shown, with the example device file and the port of the
    // simulator `sim` runs on a pseudo-terminal.
    void start_on(sim_process& sim) {
        const auto port = sim.first_line(std::chrono::seconds(5));
        ASSERT_TRUE(port.has_value()) << sim.errors();
        qt::program_options options;
        options.devfile = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
        options.port = *port;
        app = std::make_unique<qt::program>(options);
        app->show();
    }

    // The example capture written as the text data file `name` in the
    // test's folder and opened with "Load ac Data", as a user opens it.
    std::string open_example_data_file(const char* name) {
        HYP_Data decoded;
        import_raw_capture(hyp_dev, hyp_bin, decoded);
        const std::string path = dir.path(name);
        decoded.write_raw_text(path);
        testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
            testing::select_file(dialog, QString::fromStdString(path));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        QTest::mouseClick(app->form().PostProcess->B_LoadData, Qt::LeftButton);
        return path;
    }

    scratch_directory dir;
    std::unique_ptr<qt::program> app;
};

TEST_F(Program, StartsWithItsTabsMenusAndButtons) {
    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();

    EXPECT_EQ(form.windowTitle(), "Brinmar");
    ASSERT_EQ(form.PageControl1->count(), 2);
    EXPECT_EQ(form.PageControl1->tabText(0), "Data Acquisition");
    EXPECT_EQ(form.PageControl1->tabText(1), "Post Processing");
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);

    std::vector<QString> menus;
    for (auto* action : form.menuBar()->actions()) menus.push_back(action->text());
    EXPECT_EQ(menus, (std::vector<QString>{"&File", "Options", "Graphs", "About"}));

    struct item_case {
        const char* name;
        QString text;
        QString shortcut;
        bool visible;
        bool enabled;
    };
    const item_case items[] = {
        {"M_OpenData", "&Open ac File For Post Processing", "Ctrl+O", true, true},
        {"M_LoadCTD", "Load CTD Data", "", true, false},
        {"M_Start", "Start Acquisition", "F1", true, true},
        {"M_Stop", "Stop Acquisition and Save", "F2", true, false},
        {"M_SaveWCorrections", "Save With Corrected Data From Device", "", false, true},
        {"M_SaveNetCDF", QString::fromUtf8("Save As NetCDF\u2026"), "", true, true},
        {"M_Exit", "Exit", "Ctrl+Q", true, true},
        {"M_AutoTemp", "Automatically update temperature", "", false, true},
        {"M_Reconnect", "Reconnect automatically", "", true, true},
        {"M_MeterTemperatures", "Meter Temperatures in Saved Raw Data", "", true, true},
        {"M_Sealook", "Sealook Mode", "", false, true},
        {"SetSchedule1", "Set Schedule...", "", false, true},
        {"M_Depth", "Plot Depth", "", true, false},
        {"PlotSpectra1", "Plot Spectrum", "", true, true},
        {"M_Reference", "Plot Reference Spectra (flt only)", "", false, false},
        {"M_ScatteringHelp", QString::fromUtf8("Scattering corrections\u2026"), "", true, true},
        {"M_ClockTime", "Clock Time on Time Axes", "", true, true},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.name);
        auto* action = menu_item(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(action->shortcut().toString(), c.shortcut);
        EXPECT_EQ(action->isVisible(), c.visible);
        // Qt counts a hidden action as disabled, whatever its command says.
        if (c.visible) {
            EXPECT_EQ(action->isEnabled(), c.enabled);
        }
    }

    EXPECT_TRUE(form.RealTime->B_Start->isEnabled());
    EXPECT_FALSE(form.RealTime->B_Stop->isEnabled());
    EXPECT_FALSE(form.B_PlotDepth->isEnabled());
    EXPECT_TRUE(form.B_PlotTime->isEnabled());
    EXPECT_FALSE(form.PostProcess->B_LoadWater->isEnabled());
    EXPECT_FALSE(form.PostProcess->B_LoadCTD->isEnabled());
    EXPECT_EQ(form.PostProcess->E_File->text(), "(no file loaded)");
    EXPECT_EQ(form.RealTime->PD_Scattering->currentText(), "Baseline Correction");
    EXPECT_EQ(form.RealTime->UD_Port->value(), 1);
    EXPECT_FALSE(menu_item("M_ClockTime")->isChecked()) << "the time axis counts from the first record unless asked";

    // Every control keeps the name it is known by.
    for (const char* name : {"PageControl1", "E_Device", "B_Device", "UD_Port", "CB_Temp", "CB_Saln", "CB_Scat",
                             "PD_Scattering", "E_ScatWL", "E_Temp", "E_Saln", "L_Clock", "L_TimeStamp", "L_Serial",
                             "L_FacCalTemp", "L_Progress", "L_InternalTemp", "L_ExternalTemp", "L_DevFileTempCal",
                             "L_SizeOfFile", "L_Disconnections", "L_NotSaving", "E_File", "E_CTDFile", "PD_TempSource", "PD_SalnSource", "B_SavePost",
                             "B_LoadWater", "CB_Water", "BuiltinGraph1", "BuiltinGraph2"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    // Nothing needs action before a run: no warning sign, no colour of its own.
    EXPECT_TRUE(form.RealTime->L_NotSavingSign->isHidden());
    EXPECT_TRUE(form.RealTime->L_NotSaving->styleSheet().isEmpty());
}

// The scroll area below `top` that `widget` lies in, where the user reaches
// it by scrolling; null when none.
QScrollArea* scroll_area_of(const QWidget& widget, const QWidget& top) {
    for (QWidget* w = widget.parentWidget(); w != nullptr && w != &top; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

std::string widget_text(const QWidget& widget) {
    const auto* button = qobject_cast<const QPushButton*>(&widget);
    return (widget.objectName() + (button ? " \"" + button->text() + "\"" : QString())).toStdString();
}

TEST_F(Program, TheWindowFitsALaptopScreenWithEveryButtonInSight) {
    struct screen {
        const char* name;
        int width;
        int height;
    };
    constexpr int title_bar_and_panel = 2 * 32;  // pixels
    for (const screen s : {screen{"1366x768", 1366, 768}, screen{"1280x720", 1280, 720}}) {
        SCOPED_TRACE(s.name);
        app = std::make_unique<qt::program>();
        app->show();
        auto& form = app->form();
        open_example_data_file("cast1.dat");
        // The tallest the tabs get: with the water panel shown (which the
        // next run remembers).
        if (!menu_item("M_WaterCorrections")->isChecked()) menu_item("M_WaterCorrections")->trigger();
        ASSERT_TRUE(menu_item("M_WaterCorrections")->isChecked());

        const QSize room(s.width, s.height - title_bar_and_panel);
        form.resize(room);
        for (int tab : {0, 1}) {
            form.PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            SCOPED_TRACE(form.PageControl1->tabText(tab).toStdString());
            EXPECT_LE(form.width(), room.width());
            EXPECT_LE(form.height(), room.height());
            const QRect window = form.rect();
            const auto check = [&](QWidget& widget) {
                if (!widget.isVisible()) return;
                if (QScrollArea* area = scroll_area_of(widget, form)) {
                    area->ensureWidgetVisible(&widget, 0, 0);
                    QCoreApplication::processEvents();
                    const QRect in_view(widget.mapTo(area->viewport(), QPoint(0, 0)), widget.size());
                    EXPECT_TRUE(area->viewport()->rect().contains(in_view)) << widget_text(widget) << " out of reach";
                    EXPECT_TRUE(window.contains(QRect(area->mapTo(&form, QPoint(0, 0)), area->size())))
                        << widget_text(widget);
                    return;
                }
                const QRect place(widget.mapTo(&form, QPoint(0, 0)), widget.size());
                EXPECT_TRUE(window.contains(place)) << widget_text(widget) << " at " << place.x() << ", "
                                                    << place.y() << " size " << place.width() << " x "
                                                    << place.height();
            };
            for (auto* button : form.findChildren<QPushButton*>()) check(*button);
            // The wavelength and line selectors; a scroll area's own bars come
            // and go with its content.
            for (auto* bar : form.findChildren<QScrollBar*>())
                if (!qobject_cast<QAbstractScrollArea*>(bar->parentWidget()->parentWidget())) check(*bar);
            check(*form.statusBar());
            EXPECT_FALSE(form.statusBar()->isHidden());
            for (auto* area : form.findChildren<QScrollArea*>()) area->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            testing::save_screenshot(form, std::string(tab == 0 ? "main_window_acquisition_" : "main_window_post_processing_") +
                                               s.name);
        }
        app.reset();
    }
}

TEST_F(Program, OpensADataFileAndDrawsItsRecords) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    const std::string path = dir.path("cast1.dat");
    decoded.write_raw_text(path);
    const int records = static_cast<int>(decoded.records.size());

    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(path));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(form.PostProcess->B_LoadData, Qt::LeftButton);

    EXPECT_EQ(form.PostProcess->E_File->text().toStdString(), path);
    EXPECT_EQ(form.windowTitle().toStdString(), path);
    EXPECT_TRUE(form.PostProcess->B_LoadCTD->isEnabled());
    EXPECT_TRUE(form.PostProcess->B_LoadWater->isEnabled());
    EXPECT_EQ(point_count(app->time_series().plot(), 0), records);
    EXPECT_EQ(point_count(app->time_series().plot(), 1), records);
    EXPECT_EQ(app->form().findChild<QLabel*>("L_xofxxx")->text(),
              QString("Line number 1 of %1").arg(records));
}

// "Open Binary File For Post Processing" once showed the records on the
// acquisition tab, the post-processing tab saying "(no file loaded)" and
// Load CTD Data grey.
TEST_F(Program, ACaptureOpenedForPostProcessingIsOnThePostProcessingTab) {
    qt::program_options options;
    options.devfile = hyp_dev;
    app = std::make_unique<qt::program>(options);
    app->show();
    auto& form = app->form();
    ASSERT_EQ(form.PageControl1->currentIndex(), 0);
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(hyp_bin));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    menu_item("M_OpenBinary")->trigger();

    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.PostProcess->E_File->text().toStdString(), hyp_bin);
    EXPECT_EQ(form.windowTitle().toStdString(), hyp_bin);
    EXPECT_TRUE(form.PostProcess->B_LoadCTD->isEnabled());
    EXPECT_TRUE(menu_item("M_LoadCTD")->isEnabled());
    EXPECT_GT(point_count(app->time_series().plot(), 0), 0);
}

// `brinmar FILE` (and a file manager's "Open With") opens any kind of file
// Brinmar reads on the post-processing tab; a capture is told by its bytes,
// whatever its name.
TEST_F(Program, AFileNamedAtStartOpensOnThePostProcessingTabWhateverItsKind) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    const int records = static_cast<int>(decoded.records.size());
    decoded.write_raw_text(dir.path("cast1.dat"));
    decoded.write_processed(dir.path("cast1_processed.dat"), false, false);
    netcdf_options netcdf;
    netcdf.corrected = false;
    netcdf.start = acquisition_start{1780300800, std::nullopt, "given"};  // 2026-06-01T08:00:00Z
    write_netcdf(decoded, dir.path("cast1.nc"), netcdf);
    std::filesystem::copy_file(hyp_bin, dir.path("capture from the ship"));

    for (const char* name : {"cast1.dat", "cast1_processed.dat", "cast1.nc", "capture from the ship"}) {
        SCOPED_TRACE(name);
        qt::program_options options;
        options.devfile = hyp_dev;
        app = std::make_unique<qt::program>(options);
        app->show();
        auto& form = app->form();
        const std::string path = dir.path(name);
        app->open(path);
        EXPECT_EQ(form.PageControl1->currentIndex(), 1);
        EXPECT_EQ(form.PostProcess->E_File->text().toStdString(), path);
        EXPECT_EQ(point_count(app->time_series().plot(), 0), records);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        app.reset();
    }
}

// A lag of "5 s" was once said only on the status line, off a short
// screen, while the box kept "5 s" unmarked.
TEST_F(Program, ARefusedTextIsMarkedAtItsBoxUntilMended) {
    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();
    form.PageControl1->setCurrentIndex(1);
    open_example_data_file("cast1.dat");
    QLineEdit* lag = form.PostProcess->E_TimeLag;
    const QString own_tip = lag->toolTip();

    const auto type = [&](const char* text) {
        lag->setFocus();
        lag->selectAll();
        QTest::keyClicks(lag, QString::fromLatin1(text));
        QTest::keyClick(lag, Qt::Key_Return);
    };
    const auto sign = [&] { return lag->findChild<QAction*>(QStringLiteral("A_Refusal")); };
    type("5 s");
    const QString reason = QStringLiteral("Time Lag (ms): \"5 s\" is not a number.  0 stays in use.");
    EXPECT_EQ(lag->toolTip(), reason);
    ASSERT_NE(sign(), nullptr);
    EXPECT_TRUE(sign()->isVisible());
    EXPECT_TRUE(lag->styleSheet().contains(QStringLiteral("border")));
    testing::save_screenshot(*form.PostProcess, "refused_time_lag");

    type("5000");
    EXPECT_EQ(lag->toolTip(), own_tip);
    EXPECT_FALSE(sign()->isVisible());
    EXPECT_TRUE(lag->styleSheet().isEmpty());
}

TEST_F(Program, PlotTimeTwiceOpensTwoWindows) {
    app = std::make_unique<qt::program>();
    app->show();
    menu_item("M_Time")->trigger();
    menu_item("M_Time")->trigger();

    QStringList shown;
    for (auto* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName().startsWith("TimeWindow")) shown << window->objectName();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"TimeWindow0", "TimeWindow1"}));
}

TEST_F(Program, APortTypedByPathIsRememberedForTheNextStart) {
    app = std::make_unique<qt::program>();
    app->show();
    auto* list = app->form().RealTime->CB_PortList;
    list->setFocus();
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), "/dev/ttyUSB3");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(app->main().settings->portname, "/dev/ttyUSB3");

    app.reset();
    app = std::make_unique<qt::program>();
    EXPECT_EQ(app->main().settings->portname, "/dev/ttyUSB3") << "read back from the settings file";
}

// The labels the time view writes under its x axis, as drawn now.
QStringList time_axis_labels(qt::qt_plot& plot) {
    QCustomPlot& custom = plot.custom_plot();
    custom.replot();
    QVector<double> ticks;
    QVector<QString> labels;
    custom.xAxis->ticker()->generate(custom.xAxis->range(), custom.locale(), QLatin1Char('g'), 6, ticks, nullptr,
                                     &labels);
    return QStringList(labels.begin(), labels.end());
}

TEST_F(Program, TheTimeAxisShowsClockTimeFromTheContinuousFilesStartWhenAsked) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    // The name continuous saving gives a file begun at 14:05:09.
    const std::string path = dir.path("hyp_7_20100318140509.dat");
    decoded.write_raw_text(path);

    app = std::make_unique<qt::program>();
    app->show();
    app->form().resize(1100, 700);
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(path));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(app->form().PostProcess->B_LoadData, Qt::LeftButton);
    qt::qt_plot& plot = app->time_series().plot();
    // Without clock time: hours, minutes and seconds since the first record
    // (the meter's milliseconds once collided at 600 s).
    EXPECT_EQ(plot.custom_plot().xAxis->label(), "Time since first record");
    EXPECT_EQ(plot.custom_plot().yAxis->label(), "a, c (1/m)");
    const QStringList elapsed = time_axis_labels(plot);
    ASSERT_FALSE(elapsed.isEmpty());
    for (const QString& label : elapsed)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?00:0[0-9]:[0-5][0-9]$")).match(label).hasMatch())
            << label.toStdString() << ": the capture lasts less than ten minutes";

    menu_item("M_ClockTime")->trigger();
    EXPECT_TRUE(menu_item("M_ClockTime")->isChecked());
    EXPECT_EQ(plot.custom_plot().xAxis->label(), "Time");
    const QStringList labels = time_axis_labels(plot);
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^14:0[5-9]:[0-5][0-9]$")).match(label).hasMatch())
            << label.toStdString() << ": the records follow 14:05:09 within minutes";
    QCoreApplication::processEvents();
    testing::save_screenshot(app->form(), "time_view_clock_time");

    // The setting is kept for the next start; a new plot window follows it.
    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    EXPECT_TRUE(menu_item("M_ClockTime")->isChecked());
    EXPECT_EQ(app->time_series().plot().custom_plot().xAxis->label(), "Time since first record")
        << "no data file: no start time";
    menu_item("M_ClockTime")->trigger();
    EXPECT_EQ(app->time_series().plot().custom_plot().xAxis->label(), "Time since first record");
}

// The option of "Save Raw Data From Device" is a check of the real menu,
// off at first and kept in the real settings for the next start.
TEST_F(Program, MeterTemperaturesOptionIsACheckKeptForTheNextStart) {
    app = std::make_unique<qt::program>();
    app->show();
    ASSERT_NE(menu_item("M_MeterTemperatures"), nullptr);
    EXPECT_TRUE(menu_item("M_MeterTemperatures")->isCheckable());
    EXPECT_FALSE(menu_item("M_MeterTemperatures")->isChecked()) << "off unless asked";
    menu_item("M_MeterTemperatures")->trigger();
    EXPECT_TRUE(menu_item("M_MeterTemperatures")->isChecked());

    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    EXPECT_TRUE(menu_item("M_MeterTemperatures")->isChecked());
    menu_item("M_MeterTemperatures")->trigger();
    EXPECT_FALSE(menu_item("M_MeterTemperatures")->isChecked());
}

// The Time Lag Utility's sense and Save Particulate's choices are chosen on
// the tab with the keyboard, as a user chooses them, reach the window's
// model, and are there again at the next start.
TEST_F(Program, TheLagSenseAndParticulateChoicesAreKeptForTheNextStart) {
    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();
    form.PageControl1->setCurrentIndex(TF_Main::post_processing_tab);
    auto& tab = *form.PostProcess;
    EXPECT_EQ(tab.PD_LagRelation->currentText(), "Rises");
    EXPECT_EQ(tab.E_SwitchFlush->text(), "30");
    EXPECT_EQ(tab.E_SwitchMaxEdge->text(), "60");
    EXPECT_EQ(tab.PD_ParticulateSpan->currentText(), "Marked (span_flag 3)");

    for (QComboBox* list : {tab.PD_LagRelation, tab.PD_ParticulateSpan}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    }
    EXPECT_EQ(app->main().PostProcess.PD_LagRelation.ItemIndex, 1);
    EXPECT_EQ(app->main().PostProcess.PD_ParticulateSpan.ItemIndex, 1);
    for (auto [edit, text] : {std::pair{tab.E_SwitchFlush, "12"}, std::pair{tab.E_SwitchMaxEdge, "7.5"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(app->main().settings->particulate_flush_s, 12.0);

    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    auto& next = *app->form().PostProcess;
    EXPECT_EQ(next.PD_LagRelation->currentText(), "Falls");
    EXPECT_EQ(next.PD_ParticulateSpan->currentText(), "Left out");
    EXPECT_EQ(next.E_SwitchFlush->text(), "12");
    EXPECT_EQ(next.E_SwitchMaxEdge->text(), "7.5");
}

TEST_F(Program, SplitterPositionsAreRememberedForTheNextStart) {
    app = std::make_unique<qt::program>();
    app->show();
    app->form().Splitter1->setSizes({350, 700});
    app->form().Splitter2->setSizes({250, 400});
    const QList<int> left_right = app->form().Splitter1->sizes();
    const QList<int> upper_lower = app->form().Splitter2->sizes();
    const QSize size = app->form().size();

    // The program's end keeps them ("Exit" ends it without closing a window).
    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    EXPECT_EQ(app->form().size(), size);
    EXPECT_EQ(app->form().Splitter1->sizes(), left_right);
    EXPECT_EQ(app->form().Splitter2->sizes(), upper_lower);
}

TEST_F(Program, EachOpenDialogStartsInItsOwnLastFolderAfterARestartAndProposesNoOtherFile) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    std::filesystem::create_directories(dir.path("casts"));
    const std::string path = dir.path("casts/cast1.dat");
    decoded.write_raw_text(path);

    app = std::make_unique<qt::program>();
    app->show();
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(path));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(app->form().PostProcess->B_LoadData, Qt::LeftButton);
    ASSERT_EQ(app->form().PostProcess->E_File->text().toStdString(), path);

    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    // Load CTD Data has its own folder (none yet) and does not offer cast1.dat.
    QString ctd_proposed = QStringLiteral("<not shown>");
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        ctd_proposed = dialog.selectedFiles().value(0);
        dialog.reject();
    });
    app->post_processing().B_OpenCTDClick();
    EXPECT_FALSE(ctd_proposed.endsWith(QStringLiteral("cast1.dat"))) << ctd_proposed.toStdString();

    QString started_in;
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        started_in = dialog.directory().absolutePath();
        dialog.reject();
    });
    QTest::mouseClick(app->form().PostProcess->B_LoadData, Qt::LeftButton);
    EXPECT_EQ(started_in.toStdString(), std::filesystem::path(dir.path("casts")).lexically_normal().string());
}

TEST_F(Program, TheReferenceWavelengthBoxShowsItsWholeValue) {
    app = std::make_unique<qt::program>();
    app->show();
    app->form().PageControl1->setCurrentIndex(1);
    QLineEdit* box = app->form().PostProcess->E_ScatWL;
    box->setText(QStringLiteral("1000.25"));
    box->setCursorPosition(box->text().size());
    QCoreApplication::processEvents();
    // With the cursor at the end, the first character still sits at the
    // left edge: nothing had to scroll out of sight.
    EXPECT_EQ(box->cursorPositionAt(QPoint(1, box->height() / 2)), 0)
        << "box " << box->width() << " pixels wide";
}

TEST_F(Program, TheScatteringExplanationIsOfferedWhereAMethodIsChosen) {
    app = std::make_unique<qt::program>();
    app->show();
    menu_item("M_ScatteringHelp")->trigger();
    EXPECT_TRUE(app->scattering_help().isVisible());
    app->scattering_help().hide();

    QTest::mouseClick(app->form().PostProcess->B_ScatteringHelp, Qt::LeftButton);
    EXPECT_TRUE(app->scattering_help().isVisible());
}

TEST_F(Program, AcquiresFromTheSimulatedMeterUntilStopped) {
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "20"});
    const auto port = sim.first_line(5s);
    ASSERT_TRUE(port.has_value()) << sim.errors();

    // The device file named as a user in its folder names it: the README's
    // picture of this run shows no folder of the machine that took it.
    struct working_folder {
        std::filesystem::path before = std::filesystem::current_path();
        explicit working_folder(const std::string& folder) { std::filesystem::current_path(folder); }
        ~working_folder() { std::filesystem::current_path(before); }
    } in_examples(examples);
    qt::program_options options;
    options.devfile = std::filesystem::path(hyp_dev).filename().string();
    options.port = *port;
    app = std::make_unique<qt::program>(options);
    app->show();
    auto& form = app->form();
    form.resize(1366, 768 - 64);  // a laptop's screen less its title bar and panel

    // The continuous-save question comes once the meter has been recognised;
    // this run saves nothing.
    when_shown_within<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); }, 20);
    QTest::mouseClick(form.RealTime->B_Start, Qt::LeftButton);
    EXPECT_FALSE(form.RealTime->B_Start->isEnabled());
    EXPECT_TRUE(form.RealTime->B_Stop->isEnabled());
    EXPECT_FALSE(form.PageControl1->isTabEnabled(1));
    // The port in use is the pseudo-terminal's path, not the number "1".
    EXPECT_FALSE(form.RealTime->UD_Port->isVisible());
    EXPECT_EQ(form.RealTime->CB_PortList->currentText().toStdString(), *port);

    ASSERT_TRUE(QTest::qWaitFor([&] { return app->main().data->records.size() >= 20; }, 30000))
        << app->main().data->records.size() << " records";
    QTest::qWait(300);  // the tick after the last records draws them
    const int records = static_cast<int>(app->main().data->records.size());
    EXPECT_GE(point_count(app->time_series().plot(), 0), records - 2);
    EXPECT_FALSE(form.RealTime->L_Serial->text().isEmpty());
    EXPECT_FALSE(form.RealTime->L_TimeStamp->text().isEmpty());
    testing::save_screenshot(form, "main_window_acquiring");

    QTest::mouseClick(form.RealTime->B_Stop, Qt::LeftButton);
    EXPECT_TRUE(form.RealTime->B_Start->isEnabled());
    EXPECT_FALSE(form.RealTime->B_Stop->isEnabled());
    EXPECT_TRUE(form.PageControl1->isTabEnabled(1));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.RealTime->UD_Port->isVisible()) << "a number may be chosen again";
    const auto held = static_cast<int>(app->main().data->records.size());
    EXPECT_EQ(form.findChild<QLabel*>("L_xofxxx")->text(), QString("Line number %1 of %1").arg(held))
        << "the last spectrum stays after Stop";
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

// WCAG's contrast ratio of two colours (1 to 21).
double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The meter's line hangs up: no box stops the loop; the panel says since
// when the port is gone and counts the disconnection. The text stands out
// (its own colours and a warning sign), in a dark palette as in a light
// one, for as long as the port is away, and goes plain at Stop; so does the
// line saying no file takes the data.
TEST_F(Program, APulledAdapterIsShownInThePanelWithoutABox) {
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "20", "--close-after", "1"});
    start_on(sim);
    ASSERT_TRUE(app);
    auto& form = app->form();
    QLabel& progress = *form.RealTime->L_Progress;
    QLabel& sign = *form.RealTime->L_ProgressSign;
    EXPECT_TRUE(menu_item("M_Reconnect")->isChecked()) << "new settings";
    EXPECT_FALSE(sign.isVisible());
    const QColor plain_text = progress.palette().color(QPalette::WindowText);

    when_shown_within<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); }, 20);
    QTest::mouseClick(form.RealTime->B_Start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.text().startsWith("Port gone since "); }, 30000))
        << progress.text().toStdString();
    EXPECT_TRUE(form.RealTime->L_Disconnections->text().startsWith("1 disconnection, "))
        << form.RealTime->L_Disconnections->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form.Timer1->isActive()) << "still trying";

    // Some ticks later it still says so: nothing the reader said of the
    // last bytes covers it.
    QTest::qWait(500);
    EXPECT_TRUE(progress.text().startsWith("Port gone since ")) << progress.text().toStdString();
    // No file was chosen at Start: the data reach no disk, which stands out
    // the same way.
    QLabel& not_saving = *form.RealTime->L_NotSaving;
    QLabel& not_saving_sign = *form.RealTime->L_NotSavingSign;
    EXPECT_TRUE(not_saving.text().startsWith("Not saving continuously: no file was chosen."))
        << not_saving.text().toStdString();
    EXPECT_TRUE(not_saving.styleSheet().isEmpty()) << "no colour of its own beside the one way of standing out";
    const auto expect_line_standing_out = [&](QLabel& line, QLabel& line_sign, const std::string& which) {
        EXPECT_TRUE(line_sign.isVisible()) << which;
        EXPECT_FALSE(line_sign.pixmap().isNull()) << which;
        EXPECT_TRUE(line.autoFillBackground()) << which;
        EXPECT_TRUE(line.font().bold()) << which;
        const QColor background = line.palette().color(QPalette::Window);
        const QColor text = line.palette().color(QPalette::WindowText);
        EXPECT_GE(contrast(background, text), 7.0) << which;
        // What is drawn, not only what is set: a corner of the label, where
        // no letter reaches, has the background's colour.
        const QImage drawn = line.grab().toImage();
        EXPECT_EQ(drawn.pixelColor(1, 1).rgb(), background.rgb()) << which;
        EXPECT_NE(background.rgb(), form.RealTime->GB_Information->palette().color(QPalette::Window).rgb())
            << which << ": not the panel's own colour";
    };
    const auto expect_standing_out = [&](const char* palette) {
        expect_line_standing_out(progress, sign, std::string("port gone, ") + palette);
        expect_line_standing_out(not_saving, not_saving_sign, std::string("not saving, ") + palette);
        EXPECT_EQ(not_saving.palette().color(QPalette::Window), progress.palette().color(QPalette::Window))
            << palette << ": one colour for whatever needs action";
    };
    expect_standing_out("light");
    testing::save_screenshot(form, "main_window_port_gone");

    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    expect_standing_out("dark");
    testing::save_screenshot(form, "main_window_port_gone_dark");
    QApplication::setPalette(light);
    QApplication::processEvents();

    QTest::mouseClick(form.RealTime->B_Stop, Qt::LeftButton);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(progress.text().startsWith("Port gone")) << progress.text().toStdString();
    EXPECT_FALSE(sign.isVisible()) << "nothing to act on after Stop";
    EXPECT_FALSE(progress.autoFillBackground());
    EXPECT_FALSE(progress.font().bold());
    EXPECT_EQ(progress.palette().color(QPalette::WindowText), plain_text) << "the panel's own colours again";
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

// A second run starts with empty meter labels: nothing of the first run's
// meter (its serial, clock, temperatures) stays in sight until this run's
// meter is heard, which here it never is.
TEST_F(Program, StartClearsTheLabelsOfTheRunBefore) {
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "20", "--count", "5"});
    start_on(sim);
    ASSERT_TRUE(app);
    auto& form = app->form();
    auto& tab = *form.RealTime;
    const std::vector<QLabel*> meter_labels = {tab.L_Serial, tab.L_TimeStamp, tab.L_InternalTemp, tab.L_ExternalTemp};

    // The first run saves nothing.
    bool asked = false;
    when_shown_within<QFileDialog>(
        [&asked](QFileDialog& dialog) {
            asked = true;
            dialog.reject();
        },
        20);
    QTest::mouseClick(tab.B_Start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && app->main().data->records.size() >= 4; }, 30000))
        << app->main().data->records.size() << " records";
    QTest::qWait(300);  // the tick after the last records shows them
    for (QLabel* label : meter_labels)
        ASSERT_FALSE(label->text().isEmpty()) << label->objectName().toStdString() << " in the first run";
    QTest::mouseClick(tab.B_Stop, Qt::LeftButton);
    ASSERT_TRUE(tab.B_Start->isEnabled());

    QTest::mouseClick(tab.B_Start, Qt::LeftButton);
    QTest::qWait(500);  // ticks come and go; the line stays silent
    for (QLabel* label : meter_labels)
        EXPECT_EQ(label->text().toStdString(), "") << label->objectName().toStdString();
    EXPECT_EQ(tab.L_Progress->text().toStdString(), "Waiting for data...");
    EXPECT_EQ(form.findChild<QLabel*>("L_xofxxx")->text().toStdString(), "") << "no line of the run before";
    testing::save_screenshot(form, "main_window_second_start");

    QTest::mouseClick(tab.B_Stop, Qt::LeftButton);
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

// The continuous file's folder goes (a USB stick pulled): the tick's own
// "Not saving" box, a real one, stays open for seconds while the meter sends
// at ten times its rate; then the window's thread is kept busy; then the
// About box stands open. The data path takes every byte meanwhile, and in the
// end the spool and the continuous file hold exactly what the simulator sent,
// each record once, in order.
TEST_F(Program, ABoxLeftOpenAndABusyWindowLoseNoRecord) {
    constexpr int count = 400;  // 10 s at 40 a second
    const std::string truth_path = dir.path("truth.txt"), stick = dir.path("stick"),
                      path = stick + "/continuous.dat";
    std::filesystem::create_directories(stick);
    sim_process sim({"--dev", hyp_dev, "--pty", "--rate", "40", "--count", std::to_string(count), "--truth",
                     truth_path});
    start_on(sim);
    ASSERT_TRUE(app);
    auto& form = app->form();
    // Start replaces the data set: its records are looked up each time.
    const auto held = [&] { return app->main().data->records.size(); };
    const auto file_size = [](const std::string& file) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t{0} : size;
    };

    when_shown_within<QFileDialog>(
        [&](QFileDialog& dialog) {
            testing::select_file(dialog, QString::fromStdString(path));
            QMetaObject::invokeMethod(&dialog, "accept");
        },
        20);
    QTest::mouseClick(form.RealTime->B_Start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held() >= 20 && file_size(path) > 0; }, 30000))
        << held() << " records, " << file_size(path) << " bytes saved; \""
        << form.RealTime->L_Progress->text().toStdString() << "\", \""
        << form.RealTime->L_Disconnections->text().toStdString() << '"';

    std::size_t records_at_open = 0, records_at_close = 0;
    bool answered = false;
    when_shown_within<QMessageBox>(
        [&](QMessageBox& box) {
            records_at_open = held();
            QTimer::singleShot(3000, &box, [&] {
                records_at_close = held();
                std::filesystem::create_directories(stick);  // the stick is back
                box.button(QMessageBox::Ok)->click();
                answered = true;
            });
        },
        20);
    std::filesystem::remove_all(stick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    EXPECT_EQ(app->main().acquisition.save_problem.empty(), false) << "the box said saving stopped";
    EXPECT_GE(records_at_close, records_at_open + 60) << "120 records were sent while the box stood open";

    // The window's thread busy with something else for 2 s.
    const std::size_t before_busy = held();
    std::this_thread::sleep_for(2s);
    EXPECT_GE(held(), before_busy + 40) << "80 records were sent meanwhile";

    // A box of the user's own, opened from the menu, stands open for 2 s.
    std::size_t about_open = 0, about_closed = 0;
    when_shown_within<QDialog>(
        [&](QDialog& about) {
            about_open = held();
            QTimer::singleShot(2000, &about, [&] {
                about_closed = held();
                about.reject();
            });
        },
        20);
    menu_item("AboutBrinmar1")->trigger();
    EXPECT_GE(about_closed, about_open + 40) << "80 records were sent while the About box stood open";

    const std::size_t all_bytes = count * hyp_record_size(83);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The received bytes are the data path's to count.
            std::lock_guard hold(app->main().acquisition_lock);
            return app->main().reader->rx_bytes.size() >= all_bytes;
        },
        30000));
    // Saving takes up again by itself within its retry interval.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->main().acquisition.save_problem.empty(); }, 10000));
    QTest::mouseClick(form.RealTime->B_Stop, Qt::LeftButton);

    const auto truth = testing::decodable(testing::read_truth_file(truth_path).records, count);
    ASSERT_EQ(truth.size(), static_cast<std::size_t>(count));
    HYP_Data saved;
    saved.load_file(path, false);
    ASSERT_EQ(saved.records.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) {
        ASSERT_EQ(saved.records[i].time, truth[i].time_ms) << "record " << i;
        // The data file prints ten significant digits.
        ASSERT_NEAR(saved.records[i].a[0], truth[i].a[0], 1e-9 * std::max(1.0, std::abs(truth[i].a[0]))) << i;
    }
    EXPECT_EQ(file_size(app->main().reader->rx_bytes.file_path()), all_bytes);
    EXPECT_EQ(sim.terminate(5s), 0) << sim.errors();
}

// The three split items of the real menu behave as one choice: one mark,
// never at first, choosing the marked one again keeps it, and the choice is
// there at the next start.
TEST_F(Program, SplitContinuousFilesIsOneMarkOfThreeKeptForTheNextStart) {
    const auto marks = [this] {
        return std::vector<bool>{menu_item("M_SplitNever")->isChecked(), menu_item("M_SplitHourly")->isChecked(),
                                 menu_item("M_SplitDaily")->isChecked()};
    };
    app = std::make_unique<qt::program>();
    app->show();
    for (const char* name : {"M_SplitNever", "M_SplitHourly", "M_SplitDaily"}) {
        ASSERT_NE(menu_item(name), nullptr) << name;
        EXPECT_TRUE(menu_item(name)->isCheckable()) << name;
    }
    EXPECT_EQ(menu_item("M_SplitDaily")->text(), "Split continuous files: daily");
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false})) << "never unless asked";
    menu_item("M_SplitNever")->trigger();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false})) << "the mark stays on a second choice";
    menu_item("M_SplitHourly")->trigger();
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));

    app.reset();
    app = std::make_unique<qt::program>();
    app->show();
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    menu_item("M_SplitNever")->trigger();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

TEST_F(Program, FilteredSwitchingFromAValveScheduleIsMarkedInTheTimePlot) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    const std::string path = dir.path("cast1.dat");
    decoded.write_raw_text(path);
    ASSERT_GT(decoded.records.size(), 20u);
    // Records 5 to 14 ran through the filter.
    const std::string schedule = dir.path("valve.txt");
    std::ofstream(schedule) << "start end\n"
                            << shortest_text(decoded.records[5].time) << ' ' << shortest_text(decoded.records[14].time)
                            << '\n';

    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();
    form.PageControl1->setCurrentIndex(TF_Main::post_processing_tab);
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(path));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(form.PostProcess->B_LoadData, Qt::LeftButton);
    qt::qt_plot& plot = app->time_series().plot();
    EXPECT_EQ(plot.channel_count(), 2) << "nothing beside a and c while the features are off";

    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(schedule));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(form.PostProcess->B_LoadSchedule, Qt::LeftButton);
    EXPECT_EQ(form.PostProcess->E_Schedule->text().toStdString(), schedule);
    EXPECT_EQ(form.PostProcess->PD_SwitchingFrom->currentText(), "From a valve schedule");

    QTest::mouseClick(form.PostProcess->CB_Switching, Qt::LeftButton);
    EXPECT_TRUE(app->main().data->do_switching);
    ASSERT_EQ(plot.channel_count(), 3);
    EXPECT_EQ(point_count(plot, 2), 10);

    // The acceptance is taken when the typing is done.
    form.PostProcess->E_Acceptance->clear();
    QTest::keyClicks(form.PostProcess->E_Acceptance, "0.7");
    QTest::keyClick(form.PostProcess->E_Acceptance, Qt::Key_Return);
    EXPECT_EQ(app->main().data->rottgers.acceptance, 0.7);

    QTest::mouseClick(form.PostProcess->CB_Flags, Qt::LeftButton);
    EXPECT_TRUE(app->main().data->do_flags);
    QCoreApplication::processEvents();
    testing::save_screenshot(form, "filtered_switching");
}

// Typing into a source list once added the text as a third item, which
// chose the meter's onboard sensors (0 degrees for a decoded file).
TEST_F(Program, TheSourceListsTakeNoTypedText) {
    HYP_Data decoded;
    import_raw_capture(hyp_dev, hyp_bin, decoded);
    const std::string path = dir.path("cast1.dat");
    decoded.write_raw_text(path);

    app = std::make_unique<qt::program>();
    app->show();
    auto& form = app->form();
    form.PageControl1->setCurrentIndex(TF_Main::post_processing_tab);
    testing::when_shown<QFileDialog>([&](QFileDialog& dialog) {
        testing::select_file(dialog, QString::fromStdString(path));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(form.PostProcess->B_LoadData, Qt::LeftButton);
    for (QComboBox* list : {form.PostProcess->PD_TempSource, form.PostProcess->PD_SalnSource}) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ(list->lineEdit(), nullptr);
        const int items = list->count();
        list->setFocus();
        QTest::keyClicks(list, "Thermosalinograph");
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(list->count(), items);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(list->currentText(), "Constant");
    }
    QTest::mouseClick(form.PostProcess->CB_Temp, Qt::LeftButton);
    EXPECT_EQ(app->main().data->temp_source, 1);
    EXPECT_EQ(app->main().data->saln_source, 1);
}

}  // namespace

}  // namespace brinmar
