// SPDX-License-Identifier: GPL-3.0-or-later
// A day's data file through the post-processing tab of the whole program,
// as a user meets it: the assembled main window (offscreen when there is no
// display) with its built-in views opens the file, has the temperature
// correction ticked, and saves twice. For each step it prints the time until
// the window has drawn the result, the process's peak memory, the longest
// stretch in which the window's event loop did not run (how long the window
// looked frozen), and what the progress dialog showed meanwhile.
//
//   brinmar-sim --dev examples/hyp_example.dev --out day.bin --count 345600
//   brinmar-process decode --dev examples/hyp_example.dev day.bin
//   nice -n 19 build/release/bench/post_processing_window day.dat

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "qt/program/program.h"
#include "bench_command_line.h"
#include "qt/windows/main_window/main_form.h"
#include "qt/windows/main_window/post_processing_tab.h"

namespace {

using steady = std::chrono::steady_clock;

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// Answers the next file dialog with `path` as soon as it shows.
void answer_file_dialog(const std::string& path) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [path, poll] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            dialog != nullptr && dialog->isVisible()) {
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept");
            *poll = nullptr;
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(10, *poll);
}

// What the window did while one step ran: how often its event loop came
// round (a timer due every 10 ms), and the progress dialog as it stood then.
class watcher {
public:
    watcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    }
    void start() {
        longest_gap_ms_ = 0;
        fractions_shown_ = 0;
        texts_.clear();
        since_.start();
        timer_.start();
    }
    void stop() {
        look();
        timer_.stop();
    }
    qint64 longest_gap_ms() const { return longest_gap_ms_; }
    // The dialog's distinct bar positions seen, and a few of its texts.
    int fractions_shown() const { return fractions_shown_; }
    std::string texts() const {
        std::string out;
        for (const std::string& text : texts_) out += (out.empty() ? "" : " | ") + text;
        return out;
    }

private:
    void look() {
        longest_gap_ms_ = std::max(longest_gap_ms_, since_.restart());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(window);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            const bool busy = dialog->maximum() == 0;
            const int value = dialog->value();
            if (!busy && value != last_value_) {
                ++fractions_shown_;
                last_value_ = value;
            }
            // The kind of text, not every line number.
            std::string text = dialog->labelText().toStdString();
            text = text.substr(0, text.find_first_of("0123456789/"));
            if (busy) text += "(busy)";
            if (texts_.size() < 6) texts_.insert(text);
        }
    }
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_gap_ms_ = 0;
    int fractions_shown_ = 0;
    int last_value_ = -1;
    std::set<std::string> texts_;
};

}  // namespace

int main(int argc, char** argv) {
    if (brinmar::bench::answered_help(argc, argv,
                                      "usage: post_processing_window DATA_FILE\n"
                                      "A data file opened, corrected and saved through the whole program's window,\n"
                                      "with the longest stretch the window went without drawing.\n"))
        return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: post_processing_window DATA_FILE\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string input = std::filesystem::absolute(argv[1]).string();
    const std::filesystem::path folder = brinmar::bench::fresh_temporary_folder("brinmar_post_processing_window");
    // Removed after the program, which writes its settings there as it ends.
    const brinmar::bench::removed_at_exit cleanup(folder, false);
    setenv("BRINMAR_SETTINGS", (folder / "brinmar.ini").c_str(), 1);
    QApplication application(argc, argv);

    brinmar::qt::program app;
    app.show();
    auto& form = app.form();
    form.resize(1200, 800);
    form.PageControl1->setCurrentWidget(form.PostProcess);
    QApplication::processEvents();

    watcher watch;
    const auto step = [&](const char* name, const std::function<void()>& work) {
        watch.start();
        const auto started = steady::now();
        work();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        const std::chrono::duration<double> took = steady::now() - started;
        watch.stop();
        std::printf("%-34s %8.3f s   peak %7.1f MiB   longest without the event loop %6lld ms\n", name,
                    took.count(), peak_mib(), static_cast<long long>(watch.longest_gap_ms()));
        std::printf("    progress dialog: %d bar positions; %s\n", watch.fractions_shown(),
                    watch.texts().empty() ? "(not shown)" : watch.texts().c_str());
        std::fflush(stdout);
    };

    step("open the data file", [&] {
        answer_file_dialog(input);
        form.PostProcess->B_LoadData->click();
    });
    step("temperature correction ticked", [&] { form.PostProcess->CB_Temp->click(); });
    const std::string output = (folder / "saved.dat").string();
    step("save", [&] {
        answer_file_dialog(output);
        form.PostProcess->B_SavePost->click();
    });
    step("save again", [&] {
        answer_file_dialog((folder / "saved_again.dat").string());
        form.PostProcess->B_SavePost->click();
    });
    std::printf("saved %.0f MB\n", static_cast<double>(std::filesystem::file_size(output)) / 1e6);
    return 0;
}
