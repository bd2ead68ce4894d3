// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-process as a person at a terminal sees it: the built tool on a
// real pseudo-terminal, several inputs in one call, bad ones among them.
// Progress is drawn in place on standard error only when that is a
// terminal, and it is off its line before anything else is printed, so
// what stays on the screen is the summaries and the failures, each on a
// line of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_directory.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
const std::string examples = BRINMAR_EXAMPLES_DIR;
const std::string tool = BRINMAR_PROCESS_PATH;
using testing::read_text;

struct run_result {
    std::string transcript;  // everything the terminal received
    int status = -1;
};

// Runs the tool with `arguments` on a new pseudo-terminal: standard output
// on it, and standard error too unless `stderr_file` names a file for it.
run_result run_on_terminal(std::vector<std::string> arguments, const std::string& stderr_file = {}) {
    const int err = stderr_file.empty() ? -1 : ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    arguments.insert(arguments.begin(), tool);
    testing::child_process child(testing::on_terminal, arguments, {.err = err});
    if (err >= 0) ::close(err);
    run_result result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(child.terminal(), buffer, sizeof buffer);
        if (got > 0) {
            result.transcript.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EIO: the tool has ended and closed its side
    }
    result.status = child.wait();
    return result;
}

// What the terminal shows after `transcript`, line by line: a carriage
// return goes to the start of the line, ESC [ K erases from the cursor to
// its end, a line feed starts the next line, and every other character is
// written over what stands at the cursor. Any other escape sequence is
// shown as "<ESC>" so that a test sees it.
std::vector<std::string> screen_of(const std::string& transcript) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < transcript.size(); ++i) {
        const char ch = transcript[i];
        std::string& line = lines.back();
        if (ch == '\r') {
            column = 0;
        } else if (ch == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (ch == '\033' && transcript.compare(i, 3, "\033[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            const std::string shown = ch == '\033' ? "<ESC>" : std::string(1, ch);
            for (const char c : shown) {
                if (column < line.size())
                    line[column] = c;
                else
                    line += c;
                ++column;
            }
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "[" + line + "]\n";
    return text;
}

// A capture large enough for the progress bar (over 8 MB): the example
// capture again and again.
void write_large_capture(const std::string& path) {
    const std::string once = read_text(examples + "/hyp_example.bin");
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written <= 8'200'000; written += once.size()) out << once;
}

class ProcessTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        write_large_capture(dir + "/big1.bin");
        fs::copy_file(dir + "/big1.bin", dir + "/big2.bin");
        fs::create_directories(dir + "/folder.bin");
        const run_result decoded =
            run_on_terminal({"decode", "--dev", dev, examples + "/hyp_example.bin", "-o", dir + "/"});
        ASSERT_EQ(decoded.status, 0) << decoded.transcript;
        fs::copy_file(dir + "/hyp_example.dat", dir + "/b.dat");
    }

    testing::scratch_directory scratch;
    const std::string dir = scratch.path("case");
    const std::string dev = examples + "/hyp_example.dev";
};

TEST_F(ProcessTerminal, EveryLineLeftOnTheScreenIsASummaryOrAFailure) {
    struct batch {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> screen;  // the start of each line shown, in order
        std::string drawn;                // progress the terminal must have received
    };
    const std::vector<batch> batches = {
        {"decode with a bar, a missing input and a folder in the middle",
         {"decode", "--dev", dev, dir + "/big1.bin", dir + "/missing.bin", dir + "/folder.bin", dir + "/big2.bin", "-o",
          dir + "/decoded/"},
         {dir + "/big1.bin: ", "brinmar-process: " + dir + "/missing.bin: No such file or directory",
          "brinmar-process: " + dir + "/folder.bin: Is a directory", dir + "/big2.bin: "},
         "big1.bin [#"},
        {"process with the data set's progress and a missing input in the middle",
         {"process", dir + "/hyp_example.dat", dir + "/missing.dat", dir + "/b.dat", "-o", dir + "/processed/"},
         {dir + "/hyp_example.dat: 61 records -> " + dir + "/processed/hyp_example_corrected_",
          "brinmar-process: " + dir + "/missing.dat: No such file or directory",
          dir + "/b.dat: 61 records -> " + dir + "/processed/b_corrected_"},
         "Reading line"},
    };
    for (const batch& b : batches) {
        SCOPED_TRACE(b.name);
        const run_result r = run_on_terminal(b.arguments);
        EXPECT_EQ(r.status, 1) << "some input failed";
        EXPECT_NE(r.transcript.find(b.drawn), std::string::npos) << "progress was drawn: " << r.transcript.substr(0, 400);
        std::vector<std::string> screen = screen_of(r.transcript);
        ASSERT_FALSE(screen.empty());
        EXPECT_EQ(screen.back(), "") << "the cursor ends on an empty line";
        screen.pop_back();
        ASSERT_EQ(screen.size(), b.screen.size()) << joined(screen);
        for (std::size_t i = 0; i < screen.size(); ++i) {
            EXPECT_TRUE(screen[i].starts_with(b.screen[i])) << "line " << i << ":\n" << joined(screen);
            EXPECT_EQ(screen[i].find('%'), std::string::npos) << "line " << i << ":\n" << joined(screen);
            EXPECT_EQ(screen[i].find("Reading line"), std::string::npos) << "line " << i << ":\n" << joined(screen);
        }
    }
}

TEST_F(ProcessTerminal, NoProgressWhenStandardErrorIsNoTerminal) {
    // Standard output on the terminal, standard error into a file, as with
    // 2>log: the file holds the failures as lines, and nothing drawn.
    const std::string log = dir + "/stderr.log";
    const run_result r = run_on_terminal(
        {"decode", "--dev", dev, dir + "/big1.bin", dir + "/missing.bin", dir + "/big2.bin", "-o", dir + "/decoded/"}, log);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_text(log), "brinmar-process: " + dir + "/missing.bin: No such file or directory\n");
    EXPECT_EQ(r.transcript.find('%'), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find('\033'), std::string::npos) << r.transcript;
    const std::vector<std::string> screen = screen_of(r.transcript);
    ASSERT_EQ(screen.size(), 3u) << joined(screen);
    EXPECT_TRUE(screen[0].starts_with(dir + "/big1.bin: ")) << joined(screen);
    EXPECT_TRUE(screen[1].starts_with(dir + "/big2.bin: ")) << joined(screen);

    // Both streams into files: the same, and the summaries as plain lines.
    const run_result quiet = run_on_terminal({"process", dir + "/hyp_example.dat", "-o", dir + "/p.dat", "-f"}, log);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(read_text(log), "");
}

}  // namespace
}  // namespace brinmar
