// SPDX-License-Identifier: GPL-3.0-or-later
// A long live acquisition, measured: the whole program (offscreen when there
// is no display) acquires from brinmar-sim at a multiple of the meter's rate
// with every view open, the preview corrections on and continuous saving,
// and reports how long the 100 ms tick takes at the start and at the end,
// and the program's memory at the end.
//
//   live_soak [--minutes M] [--rate R] [--folder DIR]
//
// The defaults (10 minutes at 40 records a second, ten times the
// continuous-spectrum meter's rate) give the records of 100 minutes.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "qt/windows/main_window/main_form.h"
#include "qt/program/program.h"
#include "bench_command_line.h"
#include <qcustomplot.h>

namespace {

using clock_type = std::chrono::steady_clock;

struct tick {
    double at_s;     // since Start
    double took_ms;  // the tick, then the drawing of every plot it changed
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, const std::vector<tick>& ticks, double from_s, double to_s) {
    std::vector<double> took;
    for (const auto& t : ticks)
        if (t.at_s >= from_s && t.at_s < to_s) took.push_back(t.took_ms);
    const double worst = took.empty() ? 0 : *std::max_element(took.begin(), took.end());
    std::printf("%-6s %6zu ticks  median %7.2f ms  worst %8.2f ms (tick and drawing)\n", name, took.size(),
                median(took), worst);
}

// Resident and peak resident memory in kB, from /proc.
std::string memory_text() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line))
        if (line.rfind("VmRSS", 0) == 0 || line.rfind("VmHWM", 0) == 0) out += line + "  ";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (brinmar::bench::answered_help(argc, argv,
                                      "usage: live_soak [--minutes M] [--rate R] [--folder DIR]\n"
                                      "A long live acquisition from brinmar-sim through the whole program, measured.\n"
                                      "  --minutes M   minutes of acquisition (default 10)\n"
                                      "  --rate R      records a second (default 40)\n"
                                      "  --folder DIR  write into DIR (default: a new temporary folder)\n"))
        return 0;
    double minutes = 10;
    std::string rate = "40";
    std::filesystem::path folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--minutes") minutes = std::atof(argv[i + 1]);
        if (option == "--rate") rate = argv[i + 1];
        if (option == "--folder") folder = argv[i + 1];
    }
    if (folder.empty()) folder = brinmar::bench::fresh_temporary_folder("brinmar_live_soak");
    std::filesystem::create_directories(folder);
    setenv("BRINMAR_SETTINGS", (folder / "brinmar.ini").c_str(), 1);
    QApplication application(argc, argv);

    const std::string device = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    QProcess sim;
    sim.start(BRINMAR_SIM_PATH, {"--dev", QString::fromStdString(device), "--pty", "--rate", QString::fromStdString(rate)});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "brinmar-sim did not start\n");
        return 1;
    }
    const std::string port = sim.readLine().trimmed().toStdString();

    brinmar::qt::program_options options;
    options.devfile = device;
    options.port = port;
    brinmar::qt::program app(options);
    app.show();
    auto& main = app.main();
    auto& form = app.form();

    // Every view open, the preview corrections on.
    for (const auto id : {brinmar::action_id::A_Time, brinmar::action_id::A_Spectra})
        form.run([&main, id] { main.run_command(id); });
    main.RealTime.CB_Temp.Checked = main.RealTime.CB_Saln.Checked = main.RealTime.CB_Scat.Checked = true;

    // The continuous-save question, answered with the proposed name in the
    // folder.
    const QString cont = QString::fromStdString(folder.string());
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->setDirectory(cont);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    answer.start(50);

    // A tick only queues the plots' redrawing; the event loop draws them
    // afterwards. Each drawing counts towards the tick before it.
    std::vector<tick> ticks;
    clock_type::time_point started;
    form.on_tick_timed = [&](clock_type::duration took) {
        ticks.push_back({std::chrono::duration<double>(clock_type::now() - started).count(),
                         std::chrono::duration<double, std::milli>(took).count()});
    };
    QElapsedTimer drawing;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* plot : window->findChildren<QCustomPlot*>()) {
            QObject::connect(plot, &QCustomPlot::beforeReplot, [&drawing] { drawing.start(); });
            QObject::connect(plot, &QCustomPlot::afterReplot, [&] {
                if (!ticks.empty()) ticks.back().took_ms += static_cast<double>(drawing.nsecsElapsed()) / 1e6;
            });
        }
    started = clock_type::now();
    form.run([&main] { main.run_command(brinmar::action_id::A_Start); });

    const double seconds = minutes * 60;
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
        const auto records = main.data->records.size();
        std::printf("%zu records in %.0f s at %s a second; continuous file %s\n", records, seconds, rate.c_str(),
                    main.acquisition.live_save_name.c_str());
        // From 5 s on: the first ticks wait for the continuous-save question.
        report("start", ticks, 5, 65);
        report("end", ticks, seconds - 60, seconds + 1);
        std::printf("memory at the end: %s\n", memory_text().c_str());
        form.run([&main] { main.run_command(brinmar::action_id::A_Stop); });
        QApplication::exit(0);
    });
    const int status = QApplication::exec();
    sim.terminate();
    sim.waitForFinished(5000);
    return status;
}
