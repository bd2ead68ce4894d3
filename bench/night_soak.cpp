// SPDX-License-Identifier: GPL-3.0-or-later
// A night of unattended logging with the line's faults, through the whole
// program, in fast-forward: the assembled main window (offscreen when there
// is no display) acquires the simulated continuous-spectrum meter from an
// in-memory link on a clock that advances 100 ms per tick, the ticks run back
// to back, and the meter sends its records when the clock says they are due
// (4 a second, so 115,200 in a night of 8 hours). Continuous saving is on and
// a schedule saves every hour.
//
//   night_soak [--hours H] [--schedule-minutes M] [--box-minutes B] [--folder DIR] [--keep]
//
// The faults: a bad checksum every 997th record, a bad pad every 1999th, a
// record cut short every 1499th, garbage after every 211th; three silences of
// 6 s (the line open, nothing sent: longer than a tick, shorter than the
// program's 10 s time-out); and two hang-ups of the port (the link says it is
// gone, opening it fails until it is plugged in again): one of 41 s at 27% of
// the night, and one at the first scheduled save after 60% of it, timed so
// that the meter, warming up after its return, sends its first record in the
// last tick before that save (a plain hang-up at 60% when that save would
// end the night, leaving no record after the return to check the meter by).
// Records due while the port is gone or the meter silent are not sent.
//
// And nobody answers: from 45% of the night on, the About box, opened from
// the menu as a user would, stands open for an hour of meter time (B
// minutes); the ticks of that hour run inside its modal loop, as the
// window's timer fires there, and every check below holds all the same.
//
// Afterwards every record sent that no fault destroyed must be, with the
// meter's time stamp and values, exactly once in the continuous file and
// exactly once in the scheduled files together with the records still held
// after the last scheduled save; the raw spool must equal, byte for byte,
// what the link delivered, and the scheduled raw captures one after the
// other must be its beginning. No message box may appear, each hang-up must
// be said by the tick that finds it, and the acquisition must be running at
// the end. Each simulated hour prints the median time of the ticks that
// brought a record (the tick and the drawing it queued) and the resident
// memory at its end. The last line:
//   fault_soak: sent N, destroyed D, saved S, duplicated X, missing Y
// (D: records whose bytes the faults spoiled, or that were on the line when
// it hung up; S: records in the continuous file). Exits non-zero when X or Y
// is not 0 or any other check fails.

#include <QApplication>
#include <QLabel>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/acquisition_session.h"
#include "app/main_window.h"
#include "app/schedule.h"
#include "data/data_set.h"
#include "instrument/devfile.h"
#include "instrument/failure.h"
#include "instrument/serial_link.h"
#include "qt/program/program.h"
#include "qt/windows/main_window/acquisition_tab.h"
#include "qt/windows/main_window/main_form.h"
#include "sim/meter_generator.h"
#include "sim/truth_file.h"
#include "bench_command_line.h"
#include "soak_support.h"

namespace {

using namespace brinmar;
using namespace brinmar::soak;
namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// The serial line between the meter and the program, and the port at the
// program's end: plugged in or not. A hang-up makes every link opened before
// it gone and loses the bytes not yet read.
struct night_line {
    std::vector<std::uint8_t> bytes;
    std::size_t read_at = 0;
    bool plugged = true;
    int generation = 0;
    // Every byte a link handed to the program, in order.
    std::ofstream delivered;
    std::uint64_t delivered_count = 0;
    // Where each chunk on the line ends, and the records it carries.
    struct chunk_end {
        std::size_t end;
        std::vector<std::uint64_t> seqs;
    };
    std::vector<chunk_end> chunks;

    void send(const meter_chunk& chunk) {
        bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
        std::vector<std::uint64_t> seqs;
        for (const auto& record : chunk.truth) seqs.push_back(record.seq);
        chunks.push_back({bytes.size(), std::move(seqs)});
    }

    // The records of every chunk not wholly read are lost with the line.
    void hang_up(std::set<std::uint64_t>& lost) {
        for (const auto& chunk : chunks)
            if (chunk.end > read_at) lost.insert(chunk.seqs.begin(), chunk.seqs.end());
        bytes.clear();
        chunks.clear();
        read_at = 0;
        plugged = false;
        ++generation;
    }
};

class night_link : public serial_link {
public:
    explicit night_link(night_line& line) : line_(line) {}
    void set_baud(std::int32_t) override {}
    void open(const serial_port_name& port) override {
        if (!line_.plugged) throw failure(port.open_failure_text());
        generation_ = line_.generation;
        open_ = true;
    }
    void close() override { open_ = false; }
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        if (!open_ || gone()) return 0;
        const std::size_t n = std::min(count, line_.bytes.size() - line_.read_at);
        std::memcpy(buffer, line_.bytes.data() + line_.read_at, n);
        line_.delivered.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(n));
        line_.delivered_count += n;
        line_.read_at += n;
        if (line_.read_at == line_.bytes.size()) {
            line_.bytes.clear();
            line_.chunks.clear();
            line_.read_at = 0;
        }
        return n;
    }
    bool gone() const override { return open_ && generation_ != line_.generation; }

private:
    night_line& line_;
    int generation_ = 0;
    bool open_ = false;
};

// A stretch of the meter's time, milliseconds after its first record.
struct span_ms {
    std::int64_t from, to;
    bool holds(std::int64_t t) const { return t >= from && t < to; }
};

struct expected_record {
    std::uint64_t seq;
    double time_ms;
    std::vector<double> a, c;
};

// The ok records of the truth file, less those lost with the line.
std::vector<expected_record> read_expected(const std::string& path, const std::set<std::uint64_t>& lost_on_line,
                                           std::uint64_t& sent, std::uint64_t& destroyed) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the comment
    std::vector<expected_record> expected;
    std::vector<double> values;
    while (std::getline(in, line)) {
        ++sent;
        const char* at = line.data();
        const char* end = line.data() + line.size();
        std::uint64_t seq = 0;
        at = std::from_chars(at, end, seq).ptr + 1;
        const char* fate = at;
        at = static_cast<const char*>(std::memchr(at, ' ', static_cast<std::size_t>(end - at))) + 1;
        const bool ok = std::string_view(fate, static_cast<std::size_t>(at - 1 - fate)) == "ok";
        if (!ok || lost_on_line.count(seq) != 0) {
            ++destroyed;
            continue;
        }
        values.clear();
        while (at < end) {
            double v = 0;
            at = std::from_chars(at, end, v).ptr;
            values.push_back(v);
            if (at < end) ++at;
        }
        const std::size_t n = (values.size() - 1) / 2;
        expected.push_back({seq, values[0], {values.begin() + 1, values.begin() + 1 + static_cast<std::ptrdiff_t>(n)},
                            {values.begin() + 1 + static_cast<std::ptrdiff_t>(n), values.end()}});
    }
    return expected;
}

// How a list of saved records holds up against what was expected.
struct tally {
    std::size_t saved = 0, duplicated = 0, missing = 0, unknown = 0, values_differ = 0, out_of_order = 0;
};

class checker {
public:
    explicit checker(const std::vector<expected_record>& expected) : expected_(expected), seen_(expected.size()) {}

    // `tolerance`: relative, for values read back from text.
    template <typename Records>
    void add(const Records& records, double tolerance) {
        for (const auto& r : records) {
            if (r.time < last_time_) ++result_.out_of_order;
            last_time_ = r.time;
            const auto found = std::lower_bound(expected_.begin(), expected_.end(), r.time,
                                                [](const expected_record& e, double t) { return e.time_ms < t; });
            if (found == expected_.end() || found->time_ms != r.time) {
                ++result_.unknown;
                continue;
            }
            ++seen_[static_cast<std::size_t>(found - expected_.begin())];
            if (!close(r.a, found->a, tolerance) || !close(r.c, found->c, tolerance)) ++result_.values_differ;
        }
    }

    tally result() const {
        tally t = result_;
        for (const int n : seen_) {
            if (n == 0) ++t.missing;
            if (n > 0) ++t.saved;
            if (n > 1) t.duplicated += static_cast<std::size_t>(n - 1);
        }
        return t;
    }

private:
    template <typename Values>
    static bool close(const Values& got, const std::vector<double>& want, double tolerance) {
        if (got.size() != want.size()) return false;
        for (std::size_t k = 0; k < want.size(); ++k)
            if (!(std::abs(got[k] - want[k]) <= tolerance * std::abs(want[k]) + 1e-12)) return false;
        return true;
    }

    const std::vector<expected_record>& expected_;
    std::vector<int> seen_;
    tally result_;
    double last_time_ = -1;
};

// Whether the whole of `path` equals the bytes of `reference` from `from` on.
bool matches_at(const std::string& path, const std::string& reference, std::uint64_t from) {
    std::ifstream a(path, std::ios::binary), b(reference, std::ios::binary);
    if (!a || !b) return false;
    b.seekg(static_cast<std::streamoff>(from));
    std::vector<char> x(std::size_t{1} << 16), y(std::size_t{1} << 16);
    for (;;) {
        a.read(x.data(), static_cast<std::streamsize>(x.size()));
        const std::streamsize n = a.gcount();
        if (n == 0) return true;
        b.read(y.data(), n);
        if (b.gcount() != n || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0) return false;
    }
}

void print_tally(const char* what, const tally& t) {
    std::printf("%s: %zu records, duplicated %zu, missing %zu, unknown to the truth %zu, values differing %zu, out "
                "of order %zu\n",
                what, t.saved, t.duplicated, t.missing, t.unknown, t.values_differ, t.out_of_order);
}

}  // namespace

constexpr const char* usage =
    "usage: night_soak [--hours H] [--schedule-minutes M] [--box-minutes B] [--folder DIR] [--keep]\n"
    "A night of unattended logging with the line's faults, through the whole program, in fast-forward.\n"
    "  --hours H             hours of meter time (default 8)\n"
    "  --schedule-minutes M  minutes between scheduled saves (default 60)\n"
    "  --box-minutes B       minutes of meter time the About box stands open, from 45% of the night on\n"
    "                        (default 60; 0: none)\n"
    "  --folder DIR          write into DIR, which is kept (default: a new temporary folder, removed)\n"
    "  --keep                keep the new temporary folder\n"
    "Exit status: 0 when every record is saved once and the bytes agree, 1 otherwise.\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    draw_offscreen_without_display();
    double hours = 8;
    int schedule_minutes = 60;
    double box_minutes = 60;
    bool keep = false;
    fs::path folder;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--keep") keep = true;
        if (i + 1 >= argc) continue;
        if (option == "--hours") hours = std::strtod(argv[i + 1], nullptr);
        if (option == "--schedule-minutes") schedule_minutes = std::atoi(argv[i + 1]);
        if (option == "--box-minutes") box_minutes = std::strtod(argv[i + 1], nullptr);
        if (option == "--folder") folder = argv[i + 1];
    }
    // A folder the user names is the user's: never wiped, never removed.
    if (folder.empty())
        folder = bench::fresh_temporary_folder("brinmar_night_soak");
    else
        keep = true;
    // Removed after the program, which writes its settings there as it ends.
    const bench::removed_at_exit cleanup(folder, keep);
    fs::create_directories(folder / "scheduled");
    setenv("BRINMAR_SETTINGS", (folder / "brinmar.ini").c_str(), 1);
    QApplication application(argc, argv);

    const std::string device = BRINMAR_EXAMPLES_DIR "/hyp_example.dev";
    devfile dev;
    dev.parse(device);
    meter_settings meter;
    meter.seed = 21;
    meter.faults.bad_checksum_every = 997;
    meter.faults.bad_pad_every = 1999;
    meter.faults.cut_every = 1499;
    meter.faults.garbage_every = 211;
    const auto generator = make_meter_generator(dev, meter);
    const std::string truth_path = (folder / "truth.txt").string();
    truth_file truth(truth_path, truth_comment(dev, meter));

    const auto night_ms = static_cast<std::int64_t>(hours * 3600 * 1000);
    // Figures are taken per hour, or per quarter of a night shorter than two.
    const std::int64_t stretch_ms = hours >= 2 ? 3600 * 1000 : std::max<std::int64_t>(100, night_ms / 400 * 100);
    const std::vector<span_ms> silences = {{night_ms * 13 / 100, night_ms * 13 / 100 + 6000},
                                           {night_ms * 41 / 100, night_ms * 41 / 100 + 6000},
                                           {night_ms * 83 / 100, night_ms * 83 / 100 + 6000}};
    const span_ms first_hang_up = {night_ms * 27 / 100, night_ms * 27 / 100 + 41000};
    const std::int64_t second_hang_up_after = night_ms * 60 / 100;
    const span_ms box_open = {night_ms * 45 / 100,
                              std::min(night_ms, night_ms * 45 / 100 + static_cast<std::int64_t>(box_minutes * 60000))};

    soak_clock clock;
    night_line line;
    const std::string delivered_path = (folder / "delivered.bin").string();
    line.delivered.open(delivered_path, std::ios::binary);
    qt::program_options options;
    options.devfile = device;
    options.port = "/dev/brinmar-night-soak";
    options.clock = &clock;
    options.make_link = [&line] { return std::make_unique<night_link>(line); };
    options.data_path_thread = false;  // the ticks step the link
    qt::program app(options);
    app.show();
    auto& main = app.main();
    auto& form = app.form();

    // Continuous saving goes to the soak's folder; any other box is counted
    // and closed, for nothing should ask anything during the night.
    const std::string cont_path = (folder / "night.dat").string();
    std::vector<std::string> boxes;
    int save_dialogs = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++save_dialogs;
            dialog->selectFile(QString::fromStdString(cont_path));
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            QMetaObject::invokeMethod(box, "reject");
        }
    });
    answer.start(10);

    TF_Schedule& schedule = app.schedule();
    schedule.E_Folder = (folder / "scheduled").string();
    schedule.E_SampleLength = std::to_string(schedule_minutes);
    schedule.PD_Units = TF_Schedule::minutes;
    schedule.update_next_save_time();
    schedule.A_SetScheduleExecute();

    form.run([&main] { main.run_command(action_id::A_Start); });
    if (!main.session().controls.Timer1_Enabled) {
        std::fprintf(stderr, "night_soak: Start failed: %s\n", boxes.empty() ? "" : boxes.front().c_str());
        return 1;
    }
    form.Timer1->setInterval(24 * 3600 * 1000);
    form.Timer1->start();

    // The meter's time runs with the clock from Start on.
    const std::int64_t meter_zero_ms = clock.elapsed_ms();
    std::set<std::uint64_t> lost_on_line;
    std::uint64_t not_sent = 0;
    meter_chunk next = generator->next();
    std::int64_t replug_at = -1;
    span_ms warm_up{-1, -1};
    std::int64_t first_after_warm_up = -1;
    bool first_hung_up = false, second_hung_up = false;
    std::int64_t second_hang_up_at = -1;
    int hang_ups = 0, hang_ups_seen = 0, hang_ups_said_at_once = 0;

    // The tick times of the stretch under way, in room reserved once, so that
    // the soak's own figures do not add to the memory it measures.
    std::vector<double> wall, cpu, saving_wall;
    wall.reserve(static_cast<std::size_t>(stretch_ms / 100) + 1);
    cpu.reserve(wall.capacity());
    saving_wall.reserve(wall.capacity());
    struct stretch_summary {
        double wall_median, cpu_median, resident_end;
        std::uint64_t sent_end;  // records sent by its end
    };
    std::vector<stretch_summary> stretches;
    stretches.reserve(1000);
    std::uint64_t sent_so_far = 0;
    const char* const stretch_name = stretch_ms == 3600 * 1000 ? "hour" : "part";
    const auto close_stretch = [&] {
        const stretch_summary done{median(wall), median(cpu), resident_bytes(), sent_so_far};
        std::printf("%s %2zu: %6zu ticks with a record, median %6.2f ms (processor %6.2f ms), worst %7.2f ms; "
                    "%zu scheduled save(s), worst tick %7.1f ms; resident %6.1f MB, %zu records held\n",
                    stretch_name, stretches.size() + 1, wall.size(), done.wall_median, done.cpu_median,
                    wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end()), saving_wall.size(),
                    saving_wall.empty() ? 0.0 : *std::max_element(saving_wall.begin(), saving_wall.end()),
                    done.resident_end / 1048576.0, main.reader->records.size());
        std::fflush(stdout);
        stretches.push_back(done);
        wall.clear();
        cpu.clear();
        saving_wall.clear();
    };
    const double resident_at_start = resident_bytes();

    const auto tick = [&] {
        clock.advance_ms(100);
        const std::int64_t t = clock.elapsed_ms() - meter_zero_ms;

        if (!first_hung_up && t >= first_hang_up.from) {
            first_hung_up = true;
            ++hang_ups;
            line.hang_up(lost_on_line);
            replug_at = first_hang_up.to;
        }
        if (!second_hung_up && second_hang_up_at < 0 && t >= second_hang_up_after) {
            // The scheduled save falls on the first tick whose clock is past
            // next_save_time by a whole second.
            const std::int64_t due_ms = (schedule.next_save_time + 1 - clock.start()) * 1000 - meter_zero_ms;
            // The port is back before the second retry (6 s after it went);
            // the meter, warming up, takes nothing until 350 ms before the
            // save, and its first record reaches the line in the last tick
            // before it.
            if (due_ms - 9000 > t && due_ms + 60000 < night_ms) {
                second_hang_up_at = due_ms - 9000;
                warm_up = {due_ms - 9000, due_ms - 350};
                first_after_warm_up = due_ms - 100;
            } else if (due_ms + 60000 >= night_ms) {
                // The next save ends the night: a meter coming back just
                // before it sends no second record to be checked by, and the
                // acquisition rightly waits for one. A plain hang-up, now.
                second_hang_up_at = t;
            }
        }
        if (!second_hung_up && second_hang_up_at >= 0 && t >= second_hang_up_at) {
            second_hung_up = true;
            ++hang_ups;
            line.hang_up(lost_on_line);
            replug_at = t + 4500;
        }
        if (replug_at >= 0 && t >= replug_at) {
            line.plugged = true;
            replug_at = -1;
        }

        const bool hung_up_now = hang_ups != hang_ups_seen;
        hang_ups_seen = hang_ups;
        bool brought = false;
        while (next.due_seconds * 1000 <= static_cast<double>(t)) {
            const auto due = static_cast<std::int64_t>(next.due_seconds * 1000);
            if (due >= warm_up.to && t < first_after_warm_up) break;
            const bool silent = std::any_of(silences.begin(), silences.end(), [due](const span_ms& s) {
                return s.holds(due);
            }) || warm_up.holds(due);
            if (silent || !line.plugged) {
                not_sent += next.truth.size();
            } else if (due < night_ms) {
                truth.write(next.truth);
                line.send(next);
                sent_so_far += next.truth.size();
                brought = true;
            }
            next = generator->next();
        }

        const std::time_t save_due_before = schedule.next_save_time;
        const auto started = steady::now();
        const double cpu_started = thread_cpu_ms();
        form.run([&main] { main.Timer1Timer(); });
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        QApplication::processEvents();
        const double took = std::chrono::duration<double, std::milli>(steady::now() - started).count();
        const double took_cpu = thread_cpu_ms() - cpu_started;
        // The tick that finds the port gone says so.
        if (hung_up_now && main.acquisition.acq_state == acquisition_state::acq_port_gone) ++hang_ups_said_at_once;
        if (schedule.next_save_time != save_due_before) {
            saving_wall.push_back(took);
        } else if (brought) {
            wall.push_back(took);
            cpu.push_back(took_cpu);
        }
        if (t % stretch_ms == 0 && t > 0 && t <= night_ms) close_stretch();
        return t;
    };

    // The About box's hour: its window is what Qt's modal loop runs, and the
    // ticks go on from a timer inside that loop until the box is closed.
    int ticks_inside_box = 0;
    bool box_was_open = false;
    const auto leave_a_box_open = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            box_was_open = box != nullptr && box->isVisible();
            while (tick() < box_open.to) ++ticks_inside_box;
            if (box != nullptr) box->reject();
        });
        form.menu_action("AboutBrinmar1")->trigger();
    };

    const bool box_wanted = box_open.to > box_open.from;
    bool box_done = !box_wanted;
    for (std::int64_t t = 0; t < night_ms;) {
        t = tick();
        if (!box_done && t >= box_open.from && t < night_ms) {
            box_done = true;
            leave_a_box_open();
        }
    }
    if (!wall.empty()) close_stretch();
    // What is still on the line is read before Stop.
    for (int i = 0; i < 10; ++i) tick();

    const int state_at_end = main.acquisition.acq_state;
    const std::string disconnections = form.RealTime->L_Disconnections->text().toStdString();
    form.run([&main] { main.run_command(action_id::A_Stop); });
    QApplication::processEvents();
    line.delivered.close();
    answer.stop();

    // The check, after the measuring: the records still held after the last
    // scheduled save are the reader's.
    std::uint64_t sent = 0, destroyed = 0;
    const auto expected = read_expected(truth_path, lost_on_line, sent, destroyed);

    checker continuous(expected);
    {
        HYP_Data saved;
        saved.load_file(cont_path, false);
        continuous.add(saved.records, 1e-9);
    }
    checker scheduled(expected);
    std::vector<fs::path> dat_files, bin_files;
    for (const auto& entry : fs::directory_iterator(folder / "scheduled"))
        (entry.path().extension() == ".bin" ? bin_files : dat_files).push_back(entry.path());
    std::sort(dat_files.begin(), dat_files.end());
    std::sort(bin_files.begin(), bin_files.end());
    for (const auto& file : dat_files) {
        HYP_Data saved;
        saved.load_file(file.string(), false);
        scheduled.add(saved.records, 1e-9);
    }
    scheduled.add(main.reader->records, 0);

    const std::string spool = main.reader->rx_bytes.file_path();
    const bool spool_same = !spool.empty() && main.reader->rx_bytes.file_writes_ok() &&
                            fs::file_size(spool) == line.delivered_count && matches_at(spool, delivered_path, 0);
    // The raw captures, one after the other, are the spool's beginning.
    std::uint64_t at = 0;
    bool captures_same = !spool.empty();
    for (const auto& file : bin_files) {
        const auto size = fs::file_size(file);
        captures_same = captures_same && matches_at(file.string(), spool, at);
        at += size;
    }

    const tally c = continuous.result(), s = scheduled.result();
    const bool running_at_end = state_at_end == acquisition_state::acq_running;
    std::printf("meter: %llu records sent, %llu destroyed by faults (%zu of them with the line at a hang-up), %llu "
                "not sent (silences, port gone); %d hang-ups, %d said by the tick that found them; %d "
                "continuous-save dialog(s); %d ticks inside the About box; at the end \"%s\", %s\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(destroyed), lost_on_line.size(),
                static_cast<unsigned long long>(not_sent), hang_ups, hang_ups_said_at_once, save_dialogs,
                ticks_inside_box, disconnections.c_str(), running_at_end ? "running" : "NOT RUNNING");
    print_tally("continuous file", c);
    std::printf("scheduled: %zu processed files, %zu raw captures, then %zu records held\n", dat_files.size(),
                bin_files.size(), main.reader->records.size());
    print_tally("scheduled files and the records held", s);
    std::printf("raw spool: %llu bytes, %s the bytes the link delivered; scheduled raw captures %s its first %llu "
                "bytes\n",
                static_cast<unsigned long long>(line.delivered_count), spool_same ? "equal to" : "DIFFERENT from",
                captures_same ? "equal" : "DIFFER from", static_cast<unsigned long long>(at));
    for (const auto& box : boxes) std::printf("box: %s\n", box.c_str());

    const auto& first = stretches.front();
    const auto& last = stretches.back();
    std::printf("flatness: tick median, last %s over first, %.2f (processor time %.2f); resident %.1f MB at Start, "
                "%.1f MB after the first %s, %.1f MB at the end: %+.0f bytes per record sent since\n",
                stretch_name, last.wall_median / first.wall_median, last.cpu_median / first.cpu_median,
                resident_at_start / 1048576.0, first.resident_end / 1048576.0, stretch_name,
                last.resident_end / 1048576.0,
                (last.resident_end - first.resident_end) /
                    std::max(1.0, static_cast<double>(last.sent_end - first.sent_end)));

    const std::size_t duplicated = c.duplicated + s.duplicated, missing = c.missing + s.missing;
    std::printf("fault_soak: sent %llu, destroyed %llu, saved %zu, duplicated %zu, missing %zu\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(destroyed), c.saved, duplicated,
                missing);
    const bool good = duplicated == 0 && missing == 0 && c.unknown + s.unknown == 0 &&
                      c.values_differ + s.values_differ == 0 && c.out_of_order + s.out_of_order == 0 && spool_same &&
                      captures_same && boxes.empty() && hang_ups == 2 && hang_ups_said_at_once == 2 &&
                      running_at_end && save_dialogs == 1 && box_was_open == box_wanted;
    return good ? 0 : 1;
}
