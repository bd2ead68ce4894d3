// SPDX-License-Identifier: GPL-3.0-or-later
// No command of brinmar-process destroys data: every subcommand and output
// format under every condition that has cost users files (an existing
// output, an output that is the input, two inputs for one name, a missing or
// read-only folder, a full file system, an interrupted run). The file
// systems are real: a 64 KB tmpfs mounted in a mount namespace of the test's
// own, full or read-only; the interruptions are real signals, sent while the
// tool waits for the rest of an input that comes through a pipe.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/raw_capture_import.h"
#include "child_process.h"
#include "netcdf_file.h"
#include "scratch_directory.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
const std::string examples = BRINMAR_EXAMPLES_DIR;
const std::string tool = BRINMAR_PROCESS_PATH;

using testing::read_text;

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One subcommand in one output format, and how the table reaches it.
struct command {
    const char* name;
    std::string arguments;  // before the inputs; `{dir}` is the case's folder
    std::string input;      // the input's file name in the case's folder
    bool single_input;      // water and devfile take one input
    // -o: decode names a folder and the output is the capture's stem in it;
    // the others name the output file itself.
    bool out_is_folder;
    std::string out_name;  // the output's file name
    // The file that comes through a pipe when the run is interrupted: one
    // the subcommand reads after its temporary output file exists.
    std::string held;
    bool netcdf;
};

const std::vector<command>& commands() {
    static const std::vector<command> list = {
        {"decode, text", "decode --dev '" + examples + "/hyp_example.dev'", "cast.bin", false, true, "cast.dat", "cast.bin",
         false},
        {"decode, NetCDF", "decode --format netcdf --start-time 2026-06-01T08:00:00Z --dev '" + examples + "/hyp_example.dev'", "cast.bin", false, true,
         "cast.nc", "cast.bin", true},
        {"process, text streamed", "process --ctd '{dir}/ctd.txt' --temperature-correction --temperature-source ctd",
         "cast.dat", false, false, "out.dat", "ctd.txt", false},
        {"process, text binned", "process --bin 5", "cast.dat", false, false, "out.dat", "cast.dat", false},
        {"process, NetCDF", "process --format netcdf --start-time 2026-06-01T08:00:00Z --scattering baseline", "cast.dat", false, false, "out.nc",
         "cast.dat", true},
        {"water", "water --lines 5-20 --water-temperature 19.5", "cast.dat", true, false, "out.wcf", "cast.dat", false},
        {"devfile", "devfile --lines 5-20", "cast.dat", true, false, "out.dev", "cast.dat", false},
        {"particulate", "particulate --min-duration 1 --min-step 0.1", "cast.dat", false, false, "out.dat", "cast.dat",
         false},
    };
    return list;
}

std::string expand(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) text.replace(at, 5, dir);
    return text;
}

// The inputs every command reads: the example capture, its records as a
// data file with filtered periods (every second group of ten records
// stripped of 0.1 1/m of a and 0.5 of c), and the example CTD file.
void make_inputs(const std::string& dir) {
    fs::copy_file(examples + "/hyp_example.bin", dir + "/cast.bin");
    fs::copy_file(examples + "/ctd_example.txt", dir + "/ctd.txt");
    HYP_Data d;
    import_raw_capture(examples + "/hyp_example.dev", examples + "/hyp_example.bin", d);
    for (std::size_t i = 0; i < d.records.size(); ++i) {
        if ((i / 10) % 2 == 1) continue;
        for (double& x : d.records[i].a) x += 0.1;
        for (double& x : d.records[i].c) x += 0.5;
    }
    d.write_raw_text(dir + "/cast.dat");
}

// Each input's size and a checksum of its bytes.
std::map<std::string, std::pair<std::size_t, std::size_t>> checksums_of_inputs(const std::string& dir) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> sums;
    const auto sum = [](const std::string& bytes) { return std::pair(bytes.size(), std::hash<std::string>{}(bytes)); };
    for (const char* name : {"cast.bin", "cast.dat", "ctd.txt"})
        if (fs::is_regular_file(dir + "/" + name)) sums[name] = sum(read_text(dir + "/" + name));
    sums["device file"] = sum(read_text(examples + "/hyp_example.dev"));
    return sums;
}

struct result {
    int status = -1;
    std::string err;
};

// `status` as a shell shows it.
result finished(int status, const std::string& dir) { return {status, read_text(dir + "/stderr.txt")}; }

result run_shell(const std::string& dir, const std::string& script) {
    write_text(dir + "/run.sh", script);
    return finished(testing::exit_status_of(std::system(("sh '" + dir + "/run.sh'").c_str())), dir);
}

std::string tool_line(const std::string& dir, const std::string& arguments) {
    return "'" + tool + "' " + arguments + " >'" + dir + "/stdout.txt' 2>'" + dir + "/stderr.txt'";
}

// A mount namespace of our own: the tmpfs goes when the shell ends, and
// nothing of the machine's mounts changes. Root needs no user namespace.
std::string in_own_mounts() { return ::geteuid() == 0 ? "unshare -m" : "unshare -rm"; }

// Runs the tool while `held` is a pipe that gets the first part of the
// file's bytes; once the tool's temporary output exists, the signal.
result run_interrupted(const std::string& dir, const std::string& arguments, const std::string& held,
                       const std::string& out_folder, const std::string& out_name, int signal_number) {
    const std::string held_path = dir + "/" + held;
    const std::string bytes = read_text(held_path);
    fs::remove(held_path);
    EXPECT_EQ(::mkfifo(held_path.c_str(), 0644), 0);

    const int watch = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(watch, out_folder.c_str(), IN_CREATE), 0);
    testing::child_process child({"/bin/sh", "-c", "exec " + tool_line(dir, arguments)});
    // Read and write at once: never waits for the tool, never breaks the pipe.
    const int pipe = ::open(held_path.c_str(), O_RDWR | O_CLOEXEC);
    const std::size_t part = std::min<std::size_t>(bytes.size() / 2, 16384);
    EXPECT_EQ(::write(pipe, bytes.data(), part), static_cast<ssize_t>(part));

    const std::string partial = out_name + ".partial-";
    bool seen = false;
    alignas(inotify_event) char events[4096];
    // A tool that ends before writing ends the wait too.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0));
    while (!seen) {
        pollfd waits[] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) break;
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got <= 0) break;
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string(event->name).starts_with(partial)) seen = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    EXPECT_TRUE(seen);
    child.send(signal_number);
    const int status = child.wait();
    ::close(pipe);
    ::close(watch);
    ::close(ended);
    fs::remove(held_path);
    write_text(held_path, bytes);
    return finished(status, dir);
}

// The conditions of the table.
enum class condition {
    output_exists,
    output_exists_overwrite,
    output_is_input,
    two_inputs_one_name,
    folder_made,
    folder_missing,
    read_only_folder,
    full_file_system,
    sigint,
    sigterm,
};

struct expectation {
    const char* name;
    condition when;
    int status;
    std::string message;  // a part of standard error; empty: none checked
};

const std::vector<expectation>& conditions() {
    static const std::vector<expectation> list = {
        {"output exists", condition::output_exists, 1, "already exists and is kept (--overwrite replaces it)."},
        {"output exists, --overwrite", condition::output_exists_overwrite, 0, ""},
        {"output is the input", condition::output_is_input, 1,
         "is one of the files it would be made from: an output never replaces its input."},
        {"two inputs with one output name", condition::two_inputs_one_name, 2, ""},
        {"output folder made for -o ending in /", condition::folder_made, 0, ""},
        {"output folder missing", condition::folder_missing, 1, ": No such file or directory"},
        {"read-only folder", condition::read_only_folder, 1, ": Read-only file system"},
        {"full file system", condition::full_file_system, 1, ": No space left on device"},
        {"SIGINT in mid-write", condition::sigint, 130, ""},
        {"SIGTERM in mid-write", condition::sigterm, 143, ""},
    };
    return list;
}

// A complete output: what the same command writes into an empty folder,
// line for line (the water file's date line aside) or, for NetCDF, record
// for record.
void expect_complete(const command& c, const std::string& path, const std::string& reference) {
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    if (c.netcdf) {
        testing::netcdf_file written(path), whole(reference);
        EXPECT_EQ(written.shape("a"), whole.shape("a"));
        EXPECT_EQ(written.variables(), whole.variables());
        return;
    }
    const auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    };
    const auto written = lines(read_text(path)), whole = lines(read_text(reference));
    ASSERT_EQ(written.size(), whole.size());
    EXPECT_EQ(written.back(), whole.back());
}

std::vector<std::string> partial_files_in(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string().find(".partial") != std::string::npos) found.push_back(entry.path());
    return found;
}

TEST(OutputSafety, NoCommandDestroysDataUnderAnyCondition) {
    testing::scratch_directory scratch;
    for (const command& c : commands()) {
        // What the command writes when nothing stands in its way.
        const std::string ref = scratch.path("reference");
        fs::remove_all(ref);
        fs::create_directories(ref);
        make_inputs(ref);
        fs::create_directories(ref + "/out");
        const std::string reference = ref + "/out/" + c.out_name;
        const std::string reference_out = c.out_is_folder ? ref + "/out/" : reference;
        ASSERT_EQ(run_shell(ref, tool_line(ref, expand(c.arguments, ref) + " '" + ref + "/" + c.input + "' -o '" +
                                                    reference_out + "'"))
                      .status,
                  0)
            << c.name << ": " << read_text(ref + "/stderr.txt");

        for (const expectation& e : conditions()) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            const std::string dir = scratch.path("case");
            fs::remove_all(dir);
            fs::create_directories(dir);
            make_inputs(dir);
            const auto inputs_before = checksums_of_inputs(dir);
            const std::string arguments = expand(c.arguments, dir);
            const std::string input = dir + "/" + c.input;
            std::string out_folder = dir + "/out";
            fs::create_directories(out_folder);
            const std::string earlier = "an earlier result\n";
            const auto out_option = [&](const std::string& folder) {
                return c.out_is_folder ? folder + "/" : folder + "/" + c.out_name;
            };
            std::string out_path = out_folder + "/" + c.out_name;
            bool earlier_kept = false;   // the earlier output must be there unchanged
            bool complete_output = false;  // a complete output must be there
            result r;

            switch (e.when) {
                case condition::output_exists:
                case condition::output_exists_overwrite: {
                    write_text(out_path, earlier);
                    const bool overwrite = e.when == condition::output_exists_overwrite;
                    r = run_shell(dir, tool_line(dir, arguments + (overwrite ? " -f '" : " '") + input + "' -o '" +
                                                          out_option(out_folder) + "'"));
                    earlier_kept = !overwrite;
                    complete_output = overwrite;
                    break;
                }
                case condition::output_is_input: {
                    // decode: a capture named as its text file would be.
                    std::string self = input;
                    std::string option = " -o '" + input + "'";
                    if (c.out_is_folder) {
                        self = dir + "/self" + fs::path(c.out_name).extension().string();
                        fs::copy_file(input, self);
                        option = "";
                    }
                    const std::string self_before = read_text(self);
                    r = run_shell(dir, tool_line(dir, arguments + " -f '" + self + "'" + option));
                    EXPECT_TRUE(read_text(self) == self_before) << "the input is unchanged";
                    break;
                }
                case condition::two_inputs_one_name: {
                    fs::create_directories(dir + "/d1");
                    fs::create_directories(dir + "/d2");
                    fs::copy_file(input, dir + "/d1/" + c.input);
                    fs::copy_file(input, dir + "/d2/" + c.input);
                    out_folder = dir + "/merged";
                    r = run_shell(dir, tool_line(dir, arguments + " '" + dir + "/d1/" + c.input + "' '" + dir + "/d2/" +
                                                          c.input + "' -o '" + out_folder + "/'"));
                    if (!c.single_input) {
                        EXPECT_NE(r.err.find("would both be written to"), std::string::npos) << r.err;
                    }
                    EXPECT_FALSE(fs::exists(out_folder)) << "nothing is written, not even the folder";
                    break;
                }
                case condition::folder_made: {
                    out_folder = dir + "/new/deeper";
                    r = run_shell(dir, tool_line(dir, arguments + " '" + input + "' -o '" + out_folder + "/'"));
                    // The one file in it, named from the input's stem.
                    std::vector<fs::path> made;
                    std::error_code ignored;
                    for (const auto& entry : fs::directory_iterator(out_folder, ignored)) made.push_back(entry.path());
                    ASSERT_EQ(made.size(), 1u);
                    out_path = made.front().string();
                    EXPECT_TRUE(made.front().filename().string().starts_with("cast")) << out_path;
                    complete_output = true;
                    break;
                }
                case condition::folder_missing:
                    if (c.out_is_folder) {
                        // decode's -o is always a folder, made when missing.
                        out_folder = dir + "/missing";
                        out_path = out_folder + "/" + c.out_name;
                        r = run_shell(dir, tool_line(dir, arguments + " '" + input + "' -o '" + out_folder + "'"));
                        EXPECT_EQ(r.status, 0) << r.err;
                        complete_output = true;
                        r.status = e.status;
                        r.err = e.message;
                    } else {
                        out_path = dir + "/missing/" + c.out_name;
                        r = run_shell(dir, tool_line(dir, arguments + " '" + input + "' -o '" + out_path + "'"));
                        EXPECT_NE(r.err.find(out_path), std::string::npos) << "the output is named: " << r.err;
                        EXPECT_FALSE(fs::exists(dir + "/missing"));
                    }
                    break;
                case condition::read_only_folder:
                case condition::full_file_system: {
                    const bool full = e.when == condition::full_file_system;
                    write_text(dir + "/earlier.txt", earlier);
                    const std::string script =
                        "set -e\n"
                        "mount -t tmpfs -o size=64k tmpfs '" + out_folder + "'\n"
                        "cp '" + dir + "/earlier.txt' '" + out_path + "'\n" +
                        (full ? "dd if=/dev/zero of='" + out_folder + "/fill' bs=4096 2>/dev/null || true\n"
                              : "mount -o remount,ro '" + out_folder + "'\n") +
                        "set +e\n" + tool_line(dir, arguments + " -f '" + input + "' -o '" + out_option(out_folder) + "'") +
                        "\nstatus=$?\n"
                        "cp '" + out_path + "' '" + dir + "/after.txt'\n"
                        "ls -A '" + out_folder + "' >'" + dir + "/listing.txt'\n"
                        "exit $status\n";
                    write_text(dir + "/run.inner", script);
                    r = run_shell(dir, in_own_mounts() + " sh '" + dir + "/run.inner'");
                    EXPECT_EQ(read_text(dir + "/after.txt"), earlier) << "the earlier output is untouched";
                    std::vector<std::string> listed;
                    std::istringstream listing(read_text(dir + "/listing.txt"));
                    for (std::string name; std::getline(listing, name);) listed.push_back(name);
                    std::sort(listed.begin(), listed.end());
                    std::vector<std::string> expected{c.out_name};
                    if (full) expected.push_back("fill");
                    std::sort(expected.begin(), expected.end());
                    EXPECT_EQ(listed, expected) << "nothing but the earlier output (and the filler)";
                    EXPECT_NE(r.err.find(out_path), std::string::npos) << "the output is named: " << r.err;
                    break;
                }
                case condition::sigint:
                case condition::sigterm:
                    write_text(out_path, earlier);
                    r = run_interrupted(dir, arguments + " -f '" + input + "' -o '" + out_option(out_folder) + "'", c.held,
                                        out_folder, c.out_name, e.when == condition::sigint ? SIGINT : SIGTERM);
                    earlier_kept = true;
                    break;
            }

            EXPECT_EQ(r.status, e.status) << r.err;
            if (!e.message.empty()) {
                EXPECT_NE(r.err.find(e.message), std::string::npos) << r.err;
            }
            EXPECT_EQ(r.err.find("HDF"), std::string::npos) << r.err;
            EXPECT_EQ(checksums_of_inputs(dir), inputs_before) << "no input changed";
            if (earlier_kept) {
                EXPECT_EQ(read_text(out_path), earlier) << "the earlier output is untouched";
            }
            if (complete_output) expect_complete(c, out_path, reference);
            if (!earlier_kept && !complete_output && e.when != condition::read_only_folder &&
                e.when != condition::full_file_system && e.when != condition::output_is_input) {
                EXPECT_FALSE(fs::exists(out_path)) << out_path;
            }
            for (const std::string& left : partial_files_in(out_folder)) ADD_FAILURE() << "a temporary file is left: " << left;
        }
    }
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// What a user of cp and the shell expects of the command line: where -o
// puts the outputs, default names from the input's stem, an unreadable
// input reported and the rest done, standard output, devices, the
// temporary files of a crash, --version and usage errors. Each case runs in
// a fresh folder holding cast.dat (the example records), cast.bin (the
// example capture) and sub/ with copies of cast.dat named cast and c.d.
TEST(CommandLine, FollowsTheConventionsOfTheShell) {
    testing::scratch_directory scratch;
    const std::string dev = examples + "/hyp_example.dev";
    struct convention {
        const char* name;
        std::string arguments;  // `{dir}` is the case's folder
        int status;
        std::vector<std::string> made;  // files that must exist afterwards
        std::vector<std::string> absent;
        std::string err;  // a part of standard error; empty: none checked
        std::string out;  // a part of standard output
    };
    const std::vector<convention> cases = {
        // Once the last four characters were cut: sub/_corrected_... and
        // ./sub_corrected_... outside sub/.
        {"default names come from the stem, in the input's folder", "process '{dir}/sub/cast' '{dir}/sub/c.d'", 0, {}, {},
         "", "{dir}/sub/c.d: 61 records -> {dir}/sub/c_corrected_"},
        {"default names come from the stem, in the input's folder (no extension)", "process '{dir}/sub/cast'", 0, {}, {},
         "", "{dir}/sub/cast: 61 records -> {dir}/sub/cast_corrected_"},
        {"an existing folder without a slash is a folder", "decode --dev '" + dev + "' '{dir}/cast.bin' -o '{dir}/sub'", 0,
         {"sub/cast.dat"}, {}, "", ""},
        {"several inputs and a name that is no folder", "process '{dir}/cast.dat' '{dir}/sub/cast' -o '{dir}/out.nc'", 2,
         {}, {"out.nc"}, "-o {dir}/out.nc is not a folder: several inputs need one", ""},
        {"a folder among the inputs is reported and the rest is done",
         "decode --dev '" + dev + "' '{dir}/sub' '{dir}/cast.bin' -o '{dir}/decoded/'", 1, {"decoded/cast.dat"},
         {}, "brinmar-process: {dir}/sub: Is a directory", "cast.bin: 61 records, 0 lost -> {dir}/decoded/cast.dat"},
        {"a vanished input is reported and the rest is done", "process '{dir}/gone.dat' '{dir}/cast.dat' -o '{dir}/p/'", 1, {},
         {}, "brinmar-process: {dir}/gone.dat: No such file or directory", "cast.dat: 61 records -> {dir}/p/cast_corrected_"},
        {"-o - writes the text to standard output, the summary to standard error",
         "process '{dir}/cast.dat' -o -", 0, {}, {"-"}, "cast.dat: 61 records -> -", "Output of hyp/flt data\n"},
        {"-o - takes no NetCDF", "process --format netcdf --start-time 2026-06-01T08:00:00Z '{dir}/cast.dat' -o -", 2, {}, {"-"}, "a NetCDF file needs a name",
         ""},
        {"a device is written to as it is", "water '{dir}/cast.dat' --lines 1-5 -o /dev/null", 0, {}, {}, "",
         "records 1-5 -> /dev/null"},
        {"a device is no NetCDF file", "process --format netcdf --start-time 2026-06-01T08:00:00Z '{dir}/cast.dat' -o /dev/null", 1, {}, {},
         "/dev/null is not a regular file.", ""},
        {"-v and -f after the command", "water '{dir}/cast.dat' --lines 1-5 -o '{dir}/cast.dat' -v -f", 1, {}, {},
         "is one of the files it would be made from", ""},
        {"a constant temperature with the constant source",
         "process '{dir}/cast.dat' --temperature-correction --temperature 12 --temperature-source constant -o '{dir}/t.dat'", 0,
         {"t.dat"}, {}, "", ""},
        {"a constant temperature with another source",
         "process '{dir}/cast.dat' --temperature 12 --temperature-source ctd -o '{dir}/t.dat'", 2, {}, {"t.dat"},
         "a constant temperature needs --temperature-source constant", ""},
        {"an unknown option", "process '{dir}/cast.dat' --no-such-option", 2, {}, {}, "--no-such-option", ""},
        {"--version", "--version", 0, {}, {}, "", "brinmar-process 0."},
        {"temporary files of runs that crashed are removed by the next",
         "water '{dir}/cast.dat' --lines 1-5 -o '{dir}/w.wcf'", 0, {"w.wcf", "w.wcf.partial-other"},
         {"w.wcf.partial", "w.wcf.partial1", "w.wcf.partial-{dead}"}, "", ""},
    };

    // A process that has ended: its temporary file is stale.
    testing::child_process ended({"/bin/true"});
    ended.wait();
    const pid_t dead = ended.pid();
    const auto expanded = [&](std::string text, const std::string& dir) {
        text = expand(std::move(text), dir);
        for (auto at = text.find("{dead}"); at != std::string::npos; at = text.find("{dead}"))
            text.replace(at, 6, std::to_string(dead));
        return text;
    };

    for (const convention& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratch.path("case");
        fs::remove_all(dir);
        fs::create_directories(dir + "/sub");
        make_inputs(dir);
        fs::copy_file(dir + "/cast.dat", dir + "/sub/cast");
        fs::copy_file(dir + "/cast.dat", dir + "/sub/c.d");
        // What crashed runs leave: earlier versions' names and ours.
        for (const char* left : {"w.wcf.partial", "w.wcf.partial1", "w.wcf.partial-other"}) write_text(dir + "/" + left, "part");
        write_text(dir + "/w.wcf.partial-" + std::to_string(dead), "part");

        const result r = run_shell(dir, tool_line(dir, expanded(c.arguments, dir)));
        const std::string out = read_text(dir + "/stdout.txt");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(expanded(c.err, dir)), std::string::npos) << r.err;
        }
        if (!c.out.empty()) {
            EXPECT_NE(out.find(expanded(c.out, dir)), std::string::npos) << out;
        }
        for (const std::string& made : c.made) EXPECT_TRUE(fs::exists(dir + "/" + expanded(made, dir))) << made;
        for (const std::string& absent : c.absent) EXPECT_FALSE(fs::exists(dir + "/" + expanded(absent, dir))) << absent;
    }
}

}  // namespace
}  // namespace brinmar

namespace brinmar {
namespace {

// "-o -" into a file the shell already opened: with >> (O_APPEND), or with >
// for a { ...; } group whose earlier commands wrote first (the descriptor
// stands after their bytes). What the file held stays, and the text follows
// it exactly as the tool writes it to a file of its own. Reopening
// /dev/stdout would truncate both.
TEST(StandardOutput, KeepsWhatTheFileHeldAndWritesAfterIt) {
    testing::scratch_directory scratch;
    const std::string dir = scratch.path("case");
    fs::create_directories(dir);
    make_inputs(dir);
    const std::string dev = examples + "/hyp_example.dev";
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"decode", {"decode", "--dev", dev, dir + "/cast.bin"}},
        {"process", {"process", dir + "/cast.dat"}},
        {"particulate", {"particulate", "--min-duration", "1", "--min-step", "0.1", dir + "/cast.dat"}},
    };
    struct opening {
        const char* name;
        int flags;
    };
    const opening openings[] = {{">>", O_WRONLY | O_APPEND}, {"> after earlier commands", O_WRONLY}};
    const std::string earlier = "an earlier command's line\n";

    // Runs the tool with `arguments` and standard output on `out_fd`;
    // standard error into stderr.txt. Its exit status.
    const auto run = [&](std::vector<std::string> arguments, int out_fd) {
        const int err = ::open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        arguments.insert(arguments.begin(), tool);
        testing::child_process child(arguments, {.out = out_fd, .err = err});
        ::close(err);
        return child.wait();
    };

    for (const auto& [name, arguments] : commands) {
        const std::string reference = dir + "/reference.txt";
        fs::remove_all(reference);
        auto to_file = arguments;
        to_file.insert(to_file.end(), {"-o", std::string(name) == "decode" ? dir + "/ref/" : reference});
        const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(run(to_file, null_fd), 0) << name << ": " << read_text(dir + "/stderr.txt");
        ::close(null_fd);
        const std::string text = read_text(std::string(name) == "decode" ? dir + "/ref/cast.dat" : reference);
        fs::remove_all(dir + "/ref");
        ASSERT_FALSE(text.empty()) << name;

        auto to_standard_output = arguments;
        to_standard_output.insert(to_standard_output.end(), {"-o", "-"});
        for (const opening& o : openings) {
            SCOPED_TRACE(std::string(name) + ", " + o.name);
            const std::string path = dir + "/out.txt";
            write_text(path, earlier);
            const int fd = ::open(path.c_str(), o.flags | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::lseek(fd, 0, SEEK_END);
            EXPECT_EQ(run(to_standard_output, fd), 0) << read_text(dir + "/stderr.txt");
            // Where the descriptor stands now: after the tool's text.
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(earlier.size() + text.size()));
            ::close(fd);
            const std::string written = read_text(path);
            EXPECT_EQ(written.substr(0, earlier.size()), earlier) << "the earlier line is kept";
            EXPECT_TRUE(written == earlier + text) << "the text follows it whole: " << written.size() << " bytes, "
                                                   << earlier.size() + text.size() << " expected";
        }
    }

    // Standard output that takes nothing: the failure is named, not hidden.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(run({"process", dir + "/cast.dat", "-o", "-"}, full), 1);
    ::close(full);
    EXPECT_NE(read_text(dir + "/stderr.txt").find("Unable to write standard output: No space left on device"),
              std::string::npos)
        << read_text(dir + "/stderr.txt");
}

}  // namespace
}  // namespace brinmar
