// SPDX-License-Identifier: GPL-3.0-or-later
// A day of continuous-spectrum records through the whole program, measured:
// the assembled main window (offscreen when there is no display) with its
// built-in views, one "Plot Time" window and the preview corrections on
// acquires the simulator's records from an in-memory link on a clock that
// advances 100 ms per tick. At each of 1,000 / 10,000 / 100,000 / 345,600
// records held it times 40 ticks that bring one record each (the tick, then
// the drawing the event loop does for it) and the resident memory the records
// added since Start.
//
//   day_soak [--records N] [--folder DIR]
//
// Between the measuring points the records are fed to the reader in large
// batches, each followed by one tick, so that a day is reached in minutes.
// The last line sums it up (the line before it says the same in processor
// time, which waiting for a busy machine does not inflate):
//   day_soak: tick ratio R, worst W ms, held B bytes/record
// R is the median tick at the largest point over the one at 1,000 records,
// W the worst measured tick, B the memory held per record at the largest
// point.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "instrument/devfile.h"
#include "instrument/serial_link.h"
#include "sim/meter_generator.h"
#include "soak_support.h"
#include "bench_command_line.h"
#include "ui/clock.h"
#include "qt/windows/main_window/main_form.h"
#include "qt/program/program.h"
#include <qcustomplot.h>

namespace {

using namespace brinmar::soak;
using steady = std::chrono::steady_clock;

// The bytes the meter has sent and the program not yet read.
struct line_buffer {
    std::vector<std::uint8_t> bytes;
    std::size_t read_at = 0;
};

class memory_link : public brinmar::serial_link {
public:
    explicit memory_link(line_buffer& line) : line_(line) {}
    void set_baud(std::int32_t) override {}
    void open(const brinmar::serial_port_name&) override {}
    void close() override {}
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, line_.bytes.size() - line_.read_at);
        std::memcpy(buffer, line_.bytes.data() + line_.read_at, n);
        line_.read_at += n;
        if (line_.read_at == line_.bytes.size()) {
            line_.bytes.clear();
            line_.read_at = 0;
        }
        return n;
    }
    bool gone() const override { return false; }

private:
    line_buffer& line_;
};

}  // namespace

int main(int argc, char** argv) {
    if (brinmar::bench::answered_help(argc, argv,
                                      "usage: day_soak [--records N] [--folder DIR]\n"
                                      "A day of continuous-spectrum records through the whole program, measured.\n"
                                      "  --records N   records held at the last measuring point (default 345600)\n"
                                      "  --folder DIR  write into DIR, which is kept (default: a new temporary folder, removed)\n"))
        return 0;
    draw_offscreen_without_display();
    std::size_t records = 345600;
    std::filesystem::path folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--records") records = std::strtoul(argv[i + 1], nullptr, 10);
        if (option == "--folder") folder = argv[i + 1];
    }
    // A folder the user names is the user's: never wiped, never removed.
    const bool own_folder = folder.empty();
    if (own_folder) folder = brinmar::bench::fresh_temporary_folder("brinmar_day_soak");
    // Removed after the program, which writes its settings there as it ends.
    const brinmar::bench::removed_at_exit cleanup(folder, !own_folder);
    std::filesystem::create_directories(folder);
    setenv("BRINMAR_SETTINGS", (folder / "brinmar.ini").c_str(), 1);
    QApplication application(argc, argv);

    const std::string device = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    brinmar::devfile dev;
    dev.parse(device);
    brinmar::meter_settings meter;
    meter.seed = 12;
    const auto generator = brinmar::make_meter_generator(dev, meter);

    soak_clock clock;
    line_buffer line;
    brinmar::qt::program_options options;
    options.devfile = device;
    options.port = "/dev/brinmar-day-soak";
    options.clock = &clock;
    options.make_link = [&line] { return std::make_unique<memory_link>(line); };
    options.data_path_thread = false;  // the ticks step the link
    brinmar::qt::program app(options);
    app.show();
    auto& main = app.main();
    auto& form = app.form();

    form.run([&main] { main.run_command(brinmar::action_id::A_Time); });
    main.RealTime.CB_Temp.Checked = main.RealTime.CB_Saln.Checked = main.RealTime.CB_Scat.Checked = true;

    // No continuous file: a day of it is most of a gigabyte of text.
    QTimer refuse_saving;
    QObject::connect(&refuse_saving, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            QMetaObject::invokeMethod(dialog, "reject");
    });
    refuse_saving.start(20);

    form.run([&main] { main.run_command(brinmar::action_id::A_Start); });
    // The ticks come from here, one at a time, never from the timer.
    form.Timer1->setInterval(24 * 3600 * 1000);
    form.Timer1->start();

    const auto send = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto chunk = generator->next();
            line.bytes.insert(line.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
        }
    };
    // One tick of the timer as the window runs it, then the drawing it queued:
    // wall-clock and processor milliseconds of the thread that does both (on
    // a machine shared with other work the wall clock also counts waiting).
    struct took_ms {
        double wall, cpu;
    };
    const auto tick = [&] {
        clock.advance_ms(100);
        const auto started = steady::now();
        const double cpu_started = thread_cpu_ms();
        form.run([&main] { main.Timer1Timer(); });
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        QApplication::processEvents();
        return took_ms{std::chrono::duration<double, std::milli>(steady::now() - started).count(),
                       thread_cpu_ms() - cpu_started};
    };

    // Start checks the meter's first records before it runs.
    for (int i = 0; i < 50 && main.acquisition.acq_state != brinmar::acquisition_state::acq_running; ++i) {
        send(1);
        tick();
    }
    if (main.acquisition.acq_state != brinmar::acquisition_state::acq_running) {
        std::fprintf(stderr, "day_soak: the acquisition did not start\n");
        return 1;
    }
    refuse_saving.stop();
    // How many plots each measured tick redrew, to show the drawing is timed.
    int replots = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* plot : window->findChildren<QCustomPlot*>())
            QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    const double resident_at_start = resident_bytes();
    const std::size_t held_at_start = main.reader->records.size();

    std::vector<std::size_t> points;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}, std::size_t{100000}, std::size_t{345600}})
        if (n < records) points.push_back(n);
    points.push_back(records);

    constexpr int measured_ticks = 40;
    constexpr std::size_t batch_records = 2000;
    double first_median = 0, last_median = 0, worst = 0, held_per_record = 0;
    double first_cpu_median = 0, last_cpu_median = 0, worst_cpu = 0;
    for (const std::size_t point : points) {
        while (main.reader->records.size() + measured_ticks < point) {
            const std::size_t missing = point - measured_ticks - main.reader->records.size();
            send(std::min(missing, batch_records));
            main.reader->feed(line.bytes.data() + line.read_at, line.bytes.size() - line.read_at);
            line.bytes.clear();
            line.read_at = 0;
            tick();
        }
        std::vector<double> took, cpu;
        replots = 0;
        for (int i = 0; i < measured_ticks; ++i) {
            send(1);
            const took_ms t = tick();
            took.push_back(t.wall);
            cpu.push_back(t.cpu);
        }
        const std::size_t held = main.reader->records.size();
        const double per_record = (resident_bytes() - resident_at_start) / static_cast<double>(held - held_at_start);
        const double m = median(took);
        const double w = *std::max_element(took.begin(), took.end());
        const double mc = median(cpu);
        const double wc = *std::max_element(cpu.begin(), cpu.end());
        std::printf("%7zu records: tick+drawing median %7.2f ms, worst %7.2f ms over %d ticks (processor time: "
                    "median %6.2f ms, worst %6.2f ms); resident %6.0f MB, %6.0f bytes/record; %.1f plots drawn a "
                    "tick\n",
                    held, m, w, measured_ticks, mc, wc, resident_bytes() / 1048576.0, per_record,
                    static_cast<double>(replots) / measured_ticks);
        std::fflush(stdout);
        if (first_median == 0) first_median = m;
        if (first_cpu_median == 0) first_cpu_median = mc;
        last_median = m;
        last_cpu_median = mc;
        worst = std::max(worst, w);
        worst_cpu = std::max(worst_cpu, wc);
        held_per_record = per_record;
    }

    const auto stopping = steady::now();
    const double stopping_cpu = thread_cpu_ms();
    form.run([&main] { main.run_command(brinmar::action_id::A_Stop); });
    QApplication::processEvents();
    std::printf("Stop: %.0f ms (processor time %.0f ms), resident %.0f MB\n",
                std::chrono::duration<double, std::milli>(steady::now() - stopping).count(),
                thread_cpu_ms() - stopping_cpu, resident_bytes() / 1048576.0);
    std::printf("in processor time: tick ratio %.2f, worst %.1f ms\n", last_cpu_median / first_cpu_median, worst_cpu);
    std::printf("day_soak: tick ratio %.2f, worst %.1f ms, held %.0f bytes/record\n", last_median / first_median, worst,
                held_per_record);
    return 0;
}
