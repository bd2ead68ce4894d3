// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a process of its own, for the tests that signal it:
// made and run as main() makes and runs it, driven as a user would drive it
// up to the moment the test is waiting for, which it announces on a line of
// its standard output.
//
//   acquire <device file> <port> <continuous file> <records>
//       Start, the continuous-save question answered with the file; says
//       "saving" once that many records are in it.
//   ask <device file> <port>
//       Start, and the continuous-save question left open; says "asked".
//   After either the program runs until it ends and says "held <records in
//   memory> saved <records in the continuous file>"; its exit status is the
//   program's.
//
//   hold-save <path>
//       Signals only noted ("noted <number>"), while a save of "new" to
//       <path> is held open in its temporary file ("writing <temporary
//       path>"): what a second signal does then.

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "data/output_file.h"
#include "gui_driver.h"
#include "qt/program/program.h"
#include "qt/program/termination_signals.h"
#include "qt/windows/main_window/acquisition_tab.h"
#include "qt/windows/main_window/main_form.h"

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Calls `act` once `ready` holds, looking every 20 ms.
void when(std::function<bool()> ready, std::function<void()> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, ready = std::move(ready), act = std::move(act)] {
        if (!ready()) return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(20);
}

QFileDialog* file_question() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

int acquire(const std::string& devfile, const std::string& port, const std::string* continuous_file,
            std::size_t records) {
    brinmar::qt::program_options options;
    options.devfile = devfile;
    options.port = port;
    brinmar::qt::program program(options);
    program.handle_termination_signals();
    program.show();
    when([] { return file_question() != nullptr && file_question()->isVisible(); },
         [&] {
             if (continuous_file == nullptr) {
                 say("asked");
                 return;
             }
             QFileDialog& dialog = *file_question();
             brinmar::testing::select_file(dialog, QString::fromStdString(*continuous_file));
             QMetaObject::invokeMethod(&dialog, "accept");
             when([&] { return program.main().data->cont_saved_count >= records; }, [] { say("saving"); });
         });
    program.form().RealTime->B_Start->click();
    const int status = program.run();
    say("held " + std::to_string(program.main().data->records.size()) + " saved " +
        std::to_string(program.main().data->cont_saved_count));
    return status;
}

int hold_save(const std::string& path) {
    brinmar::qt::termination_signals signals_noted([](int signal_number) { say("noted " + std::to_string(signal_number)); });
    brinmar::output_rules rules;
    rules.overwrite = true;
    brinmar::write_output(path, rules, [](const std::string& write_path) {
        std::ofstream(write_path) << "new\n";
        say("writing " + write_path);
        QEventLoop until_killed;
        until_killed.exec();
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "acquire" && argc == 6) {
        const std::string file = argv[4];
        return acquire(argv[2], argv[3], &file, std::stoul(argv[5]));
    }
    if (mode == "ask" && argc == 4) return acquire(argv[2], argv[3], nullptr, 0);
    if (mode == "hold-save" && argc == 3) return hold_save(argv[2]);
    std::fprintf(stderr, "usage: see the comment at the top of program_under_signal.cpp\n");
    return 2;
}
