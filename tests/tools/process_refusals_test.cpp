// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-process refuses what it cannot do right, naming the reason, and
// writes nothing for it: every case here once gave a file and exit 0.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "scratch_directory.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
// Directory of the example captures, device files and CTD file; every path below joins '/' and a
// file name to it.
const std::string examples = BRINMAR_EXAMPLES_DIR;

// Reads a whole file as bytes, so tabs and line ends come back unchanged; a file that cannot be
// opened yields an empty string.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// status is the tool's exit code, or -1 when it did not exit normally; out and err hold what it
// wrote to each stream.
struct outcome {
    int status;
    std::string out, err;
};

// The test writes every argument itself; none holds a quote.
outcome brinmar_process(const testing::scratch_directory& dir, const std::string& arguments) {
    // Both streams go to fixed files in the scratch directory that each call overwrites, so an
    // outcome holds only its own run's text.
    const std::string out = dir.path("stdout.txt"), err = dir.path("stderr.txt");
    // BRINMAR_PROCESS_PATH joins the quote marks as adjacent string literals, so it must be a
    // literal; the arguments are pasted unquoted, so each caller single-quotes its own paths.
    const std::string command = "'" BRINMAR_PROCESS_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    // std::system runs the line through the shell and returns a wait status, not the exit code
    // itself.
    const int status = std::system(command.c_str());
    // A run ended by a signal gives -1, which the tests' nonzero checks also count as refused.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(out), text_of(err)};
}

// Each test starts from a fresh scratch directory holding the two example captures decoded into
// .dat files.
class ProcessRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        // With -o naming the directory, decode writes hyp_example.dat there, which is the name
        // hyp() expects; an ASSERT failing in SetUp skips the test body.
        ASSERT_EQ(brinmar_process(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + examples +
                                           "/hyp_example.bin' -o '" + dir.path("") + "'")
                      .status,
                  0);
        ASSERT_EQ(brinmar_process(dir, "decode --dev '" + examples + "/flt_example.dev' '" + examples +
                                           "/flt_example.bin' -o '" + dir.path("") + "'")
                      .status,
                  0);
    }
    // Both paths exist only after SetUp has decoded into dir.
    std::string hyp() const { return dir.path("hyp_example.dat"); }
    std::string flt() const { return dir.path("flt_example.dat"); }

    testing::scratch_directory dir;
};

// Each case runs process with its arguments and an output path, then expects a nonzero exit, its
// message on standard error and no output file.
TEST_F(ProcessRefusals, RefusedWithTheReasonAndNoFile) {
    // The message is searched for as a substring of standard error, so a case may give just the
    // start of a longer refusal.
    const struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"the residual fit on the nine-channel meter", "'" + flt() + "' --residual --temperature-correction",
         "The residual temperature correction needs at least two channels between 710 and 750 nm; this data set has 1."},
        // A decoded file holds time, c and a alone: "onboard" was 0 degrees.
        {"the onboard temperature of a decoded file",
         "'" + hyp() + "' --temperature-correction --temperature-source onboard",
         "These records hold no temperature from the meter's own sensors"},
        {"the CTD lag from the onboard temperature of a decoded file",
         "'" + hyp() + "' --ctd '" + examples + "/ctd_example.txt' --ctd-lag auto",
         "These records hold no temperature from the meter's own sensors"},
        // Every numeric option read whole and checked, named in the refusal.
        {"a temperature that is not a number", "'" + hyp() + "' --temperature-correction --temperature nan",
         "--temperature: \"nan\" is not a finite number"},
        {"an infinite temperature", "'" + hyp() + "' --temperature-correction --temperature 1e999",
         "--temperature: \"1e999\" is not a finite number"},
        {"a temperature with a tail", "'" + hyp() + "' --temperature-correction --temperature 12x",
         "--temperature: \"12x\" is not a finite number"},
        {"a salinity that is not a number", "'" + hyp() + "' --salinity-correction --salinity nan",
         "--salinity: \"nan\" is not a finite number"},
        {"a negative salinity", "'" + hyp() + "' --salinity-correction --salinity -1",
         "--salinity: -1 is not a salinity of 0 psu or more"},
        {"an acceptance that is not a number", "'" + hyp() + "' --scattering rottgers --acceptance nan",
         "--acceptance: \"nan\" is not a finite number"},
        {"a residual reference that is not a number", "'" + hyp() + "' --residual --residual-reference nan",
         "--residual-reference: \"nan\" is not a finite number"},
        {"a residual reference beyond the data's wavelengths", "'" + hyp() + "' --residual --residual-reference 900",
         "--residual-reference: 900 nm is outside the data's wavelengths"},
        {"a scattering reference beyond the data's wavelengths",
         "'" + flt() + "' --scattering baseline --reference-wavelength 750",
         "--reference-wavelength: 750 nm is outside the data's wavelengths (412 to 715 nm)."},
        {"one CTD column for all four", "'" + hyp() + "' --ctd '" + examples + "/ctd_example.txt' --ctd-columns 1,1,1,1",
         "--ctd-columns: time, pressure, temperature and salinity need four different fields, counted from 1."},
        // c400.6 falls as the example's water warms: under "rises" the
        // search once gave -7500 ms at a correlation of -0.9509, applied.
        {"a lag of the wrong sign", "'" + hyp() + "' --ctd '" + examples +
                                        "/ctd_example.txt' --ctd-lag auto --ctd-lag-source c400.6",
         "No CTD lag correlates the meter series with the CTD temperature in the sense chosen (rises: the highest "
         "correlation, -0.9509 at -7500 ms, is not positive).  Choose the other sense or give the lag."},
        {"a lag search beyond the records' span",
         "'" + hyp() + "' --ctd '" + examples + "/ctd_example.txt' --ctd-lag auto --ctd-lag-source c532 --ctd-lag-max 1e10",
         "--ctd-lag-max: 1e+10 ms is not shorter than the records' time span of 15000 ms."},
        {"a lag search of no length", "'" + hyp() + "' --ctd '" + examples + "/ctd_example.txt' --ctd-lag auto --ctd-lag-max 1e300",
         "--ctd-lag-max: 1e+300 ms is not shorter than the records' time span of 15000 ms."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a file left by an earlier case from failing this case's
        // check; removing a missing file returns false and does not throw.
        fs::remove(dir.path("out.dat"));
        // The -o option comes after the case's own arguments, so each case gets the same output
        // path.
        const outcome r = brinmar_process(dir, "process " + c.arguments + " -o '" + dir.path("out.dat") + "'");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path("out.dat")));
    }
}

// An input that gives no record, or loses lines, says so whether or not -v
// is given, and nothing written is an error.
TEST_F(ProcessRefusals, AnInputWithoutRecordsIsAnErrorAndSkippedLinesAreCounted) {
    // Every data line one value short: the last a value cut off.
    std::istringstream in(text_of(hyp()));
    // short_lines cuts the last value from every data line. one_short cuts it only where
    // line_number, counted from the file's first line with the header included, is a multiple of
    // 10, and copies the other lines whole.
    std::ostringstream short_lines, one_short;
    // The flag is raised only after the "Time(ms)" line has been copied, so that header line and
    // all lines above it stay whole.
    bool data = false;
    int line_number = 0;
    for (std::string line; std::getline(in, line); ++line_number) {
        if (data) {
            // Trailing tabs are stripped first so that the next cut drops a value rather than an
            // empty field: "0\t1.5\t2.5\t" becomes "0\t1.5\t2.5" and then "0\t1.5". A line without
            // a tab stays whole.
            std::string cut = line.substr(0, line.find_last_not_of('\t') + 1);
            cut = cut.substr(0, cut.rfind('\t'));
            short_lines << cut << '\n';
            one_short << (line_number % 10 == 0 ? cut : line) << '\n';
        } else {
            short_lines << line << '\n';
            one_short << line << '\n';
        }
        if (line.starts_with("Time(ms)")) data = true;
    }
    // Binary mode keeps each line ending as the single '\n' written above.
    std::ofstream(dir.path("short.dat"), std::ios::binary) << short_lines.str();
    std::ofstream(dir.path("some_short.dat"), std::ios::binary) << one_short.str();

    // With every data line short, no record can be read: the exit is 1, all 61 skipped lines are
    // counted and no file appears.
    const outcome none = brinmar_process(dir, "process '" + dir.path("short.dat") + "' -o '" + dir.path("none.dat") + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("61 lines were skipped for holding fewer values than there are channels."), std::string::npos)
        << none.err;
    EXPECT_NE(none.err.find("short.dat: The file holds no record that could be read; nothing was written."),
              std::string::npos)
        << none.err;
    EXPECT_FALSE(fs::exists(dir.path("none.dat")));

    // With only some lines short, the run succeeds and writes its file; the count is not checked
    // because it depends on where the header ends.
    const outcome some =
        brinmar_process(dir, "process '" + dir.path("some_short.dat") + "' -o '" + dir.path("some.dat") + "'");
    EXPECT_EQ(some.status, 0) << some.err;
    EXPECT_NE(some.err.find(" lines were skipped for holding fewer values than there are channels."), std::string::npos)
        << some.err;
    EXPECT_TRUE(fs::exists(dir.path("some.dat")));

}

// The example CTD file with its time column rewritten by `time_text`.
std::string ctd_copy(const testing::scratch_directory& dir, const std::string& name,
                     const std::function<std::string(const std::string&)>& time_text) {
    // Every line after the third must hold a tab, because substr from npos would throw.
    std::istringstream in(text_of(examples + "/ctd_example.txt"));
    std::ostringstream out;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        // The first three lines are copied unchanged; from the fourth on, the field before the
        // first tab is passed to time_text.
        if (++line_number > 3) {
            const std::size_t tab = line.find('\t');
            line = time_text(line.substr(0, tab)) + line.substr(tab);
        }
        out << line << '\n';
    }
    std::ofstream(dir.path(name), std::ios::binary) << out.str();
    // Returns the copy's path so that callers can pass it straight to --ctd.
    return dir.path(name);
}

// A CTD whose time is in seconds: read as milliseconds it covers the first
// 15.6 ms, and the records beyond are counted aloud; read as seconds it gives
// what the file in milliseconds gives.
TEST_F(ProcessRefusals, ACtdTimeInSecondsIsReadWithItsUnitAndCountedWithout) {
    // Turns milliseconds into seconds with one decimal: "15600" gives 15 and 600/100 = 6, so
    // "15.6"; "0" gives "0.0".
    const std::string seconds = ctd_copy(dir, "ctd_s.txt", [](const std::string& ms) {
        return std::to_string(std::stoi(ms) / 1000) + "." + std::to_string(std::stoi(ms) % 1000 / 100);
    });
    // These options make the run take its temperature from the CTD, so the CTD times decide which
    // records are covered.
    const std::string common = " --temperature-correction --temperature-source ctd";
    const outcome in_ms = brinmar_process(
        dir, "process '" + hyp() + "' -o '" + dir.path("ms.dat") + "' --ctd '" + examples + "/ctd_example.txt'" + common);
    // The millisecond file is the reference: none of its records may fall outside the CTD.
    ASSERT_EQ(in_ms.status, 0) << in_ms.err;
    EXPECT_EQ(in_ms.err.find("outside the CTD"), std::string::npos) << in_ms.err;

    const outcome in_s = brinmar_process(dir, "process '" + hyp() + "' -o '" + dir.path("s.dat") + "' --ctd '" + seconds +
                                                  "' --ctd-time-unit s" + common);
    ASSERT_EQ(in_s.status, 0) << in_s.err;
    EXPECT_EQ(in_s.err.find("outside the CTD"), std::string::npos) << in_s.err;
    // The output names the CTD file, so the expected text is the millisecond run's output with the
    // first occurrence of that path replaced by the seconds file's path; everything else must
    // match byte for byte.
    std::string expected = text_of(dir.path("ms.dat"));
    const std::size_t named = expected.find(examples + "/ctd_example.txt");
    ASSERT_NE(named, std::string::npos);
    expected.replace(named, (examples + "/ctd_example.txt").size(), seconds);
    EXPECT_EQ(text_of(dir.path("s.dat")), expected);

    // Without --ctd-time-unit the seconds are read as milliseconds, so the CTD spans 0 to 15.6 ms
    // and only the first of the 61 records falls inside it.
    const outcome unit_unsaid = brinmar_process(
        dir, "process '" + hyp() + "' -o '" + dir.path("unsaid.dat") + "' --ctd '" + seconds + "'" + common);
    EXPECT_NE(unit_unsaid.err.find("60 of 61 records lie outside the CTD file's times (0 to 15.6 ms)"), std::string::npos)
        << unit_unsaid.err;
}

TEST_F(ProcessRefusals, ACtdTimeOutOfOrderIsRefusedWithItsLine) {
    // The row of 6000 ms is line 19 of the file.
    const std::string broken =
        ctd_copy(dir, "ctd_60.txt", [](const std::string& ms) { return ms == "6000" ? std::string("60") : ms; });
    const outcome r = brinmar_process(dir, "process '" + hyp() + "' -o '" + dir.path("out.dat") + "' --ctd '" + broken +
                                               "' --temperature-correction --temperature-source ctd");
    // The run must fail with exit 1 rather than sort the times, and its message gives the line
    // number counted from the file's first line, header included.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(broken + ", line 19: the time 60 ms comes before 5600 ms on the data line before; the CTD "
                                  "times must run forward."),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.path("out.dat")));
}

}  // namespace
}  // namespace brinmar
