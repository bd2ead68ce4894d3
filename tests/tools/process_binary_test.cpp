// SPDX-License-Identifier: GPL-3.0-or-later
// brinmar-process run as a user runs it, on our example capture, CTD file
// and device files: its files must be the ones the library writes itself.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/netcdf/acquisition_start.h"
#include "data/raw_capture_import.h"
#include "instrument/failure.h"
#include "instrument/flt_reader.h"
#include "instrument/hyp_reader.h"
#include "instrument/number_text.h"
#include "process/process_options.h"
#include "netcdf_file.h"
#include "scratch_directory.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
// Every example capture, device file and CTD file the tests read comes from this folder, which is
// fixed when the test is built.
const std::string examples = BRINMAR_EXAMPLES_DIR;

using testing::read_text;

// The outcome of one run of the binary: its exit code and everything it printed, each stream read
// back whole after it finished.
struct run_result {
    // The exit code when the shell exited normally, or -1 when it did not exit, for example when a
    // signal ended it.
    int status;
    std::string out, err;
};

// The test writes every argument itself; none holds a quote.
run_result run(const testing::scratch_directory& dir, const std::string& arguments) {
    // Each run's streams go to the same two files in the scratch folder, so each call overwrites
    // them and the result holds only that run's output.
    const std::string out = dir.path("stdout.txt"), err = dir.path("stderr.txt");
    // The binary's path is single-quoted by pasting string literals. The arguments go in as given,
    // so each caller quotes its own paths with single quotes.
    const std::string command = "'" BRINMAR_PROCESS_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    // std::system runs the line through the shell and returns a wait status, not the exit code.
    const int status = std::system(command.c_str());
    // The streams are read only after the shell has returned, when both redirected files are
    // complete.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
}

// The three text commands are each checked against the library calls that do the same work, and
// each later step reads the earlier step's file.
TEST(ProcessBinary, DecodeWaterAndProcessWriteWhatTheLibraryWrites) {
    // A fresh scratch folder per test. dir.path joins a name onto it, so every file the binary
    // writes stays inside it.
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    // The capture is copied into the scratch folder because decode, given no -o, writes cast1.dat
    // beside its input, as the reads below show.
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast1.bin"));

    // decode: the raw import, then the instrument-style text file.
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + dir.path("cast1.bin") + "'").status, 0);
    {
        // The library route: import the same capture with the same device file and write its raw
        // text. The binary's file must equal it byte for byte.
        HYP_Data imported;
        import_raw_capture(dev, dir.path("cast1.bin"), imported);
        ASSERT_EQ(imported.records.size(), 61u);  // every record sent, the last one too
        // write_raw_text is the same writer the binary's decode output is compared with, so any
        // difference in formatting or digits fails the comparison below.
        imported.write_raw_text(dir.path("library.dat"));
        EXPECT_EQ(read_text(dir.path("cast1.dat")), read_text(dir.path("library.dat")));
    }

    // water: the rows of the Selected Data window labelled "Line 3",
    // "Line 12" and "Lines 10 - 20" highlighted together average records 3
    // and 10 to 19, record 12 once; their labels' numbers give the same.
    ASSERT_EQ(run(dir, "water '" + dir.path("cast1.dat") + "' --lines 3,12,10-20 --water-temperature 19.5 -o '" +
                           dir.path("pure.wcf") + "'")
                  .status,
              0);
    // The labels are one quoted argument because they hold spaces and commas. They must select the
    // same records as the plain numbers above.
    ASSERT_EQ(run(dir, "water '" + dir.path("cast1.dat") + "' --lines 'Line 3,Line 12,Lines 10 - 20' "
                           "--water-temperature 19.5 -o '" + dir.path("labels.wcf") + "'")
                  .status,
              0);
    {
        HYP_Data d;
        d.load_file(dir.path("cast1.dat"), false);
        std::vector<int> lines = {3};
        for (int i = 10; i < 20; ++i) lines.push_back(i);
        // const_temp is set on the data as well as passed to write_water_file, so the library sees
        // the temperature both ways the binary could apply it.
        d.const_temp = 19.5;
        d.write_water_file(dir.path("library.wcf"), lines, 19.5);
        // Removes the third line with its leading newline. For "a\nb\nc\nd", third is 3 (the
        // newline after b), the next newline is at 5, and erasing 2 characters leaves "a\nb\nd".
        auto without_date = [](std::string text) {  // line 3 says when the file was made
            const auto third = text.find('\n', text.find('\n') + 1);
            return text.erase(third, text.find('\n', third + 1) - third);
        };
        // Both command-line forms of --lines are compared with the one library file, so the
        // labelled and the numeric forms must agree with each other too.
        EXPECT_EQ(without_date(read_text(dir.path("pure.wcf"))), without_date(read_text(dir.path("library.wcf"))));
        EXPECT_EQ(without_date(read_text(dir.path("labels.wcf"))), without_date(read_text(dir.path("library.wcf"))));
    }

    // process: every correction, CTD merged, the water blank subtracted.
    const auto processed = run(dir, "process '" + dir.path("cast1.dat") + "' -o '" + dir.path("out.dat") + "' --ctd '" +
                                         examples + "/ctd_example.txt' --temperature-correction --temperature-source ctd" +
                                         " --salinity-correction --salinity-source ctd --water '" + dir.path("pure.wcf") +
                                         "' --scattering proportional --reference-wavelength 712");
    // On failure the binary's stderr is printed, so the reason it refused shows in the test log.
    ASSERT_EQ(processed.status, 0) << processed.err;
    // The library replay in the order the binary must follow: data, then the CTD file and its
    // merge, then the water file loaded as a blank (second argument true).
    HYP_Data d;
    d.load_file(dir.path("cast1.dat"), false);
    // These four column numbers are the CTD column choice every library replay in this file uses
    // with the example CTD file.
    d.ctd_file.load(examples + "/ctd_example.txt", 1, 3, 5, 2);
    d.merge_ctd();
    d.load_file(dir.path("pure.wcf"), true);
    // The flags and numeric settings must be exactly what the options on the command line above
    // produce, or the byte comparison below fails.
    d.do_temp = d.do_saln = d.do_water = d.do_scat = true;
    d.temp_source = d.saln_source = 2;
    d.scat_method = 2;
    // The reference wavelength matches --reference-wavelength 712 given to the binary.
    d.set_scat_ref(712);
    // Each record is corrected in record order into corrected_records, which write_processed
    // writes out.
    for (std::size_t i = 0; i < d.records.size(); ++i) d.corrected_records.push_back(d.correct_one_line(int(i)));
    // The flags passed to write_processed must match how the binary writes a processed text file,
    // since the whole text is compared.
    d.write_processed(dir.path("library_out.dat"), true, false);
    const std::string written = read_text(dir.path("out.dat"));
    EXPECT_EQ(written, read_text(dir.path("library_out.dat")));
    // And the numbers are the corrected ones: the first data line starts with
    // the time and the first c channel of record 0, to 10 digits.
    const std::string first = general_text(d.records[0].time, 10) + "\t" + general_text(d.correct_one_line(0).c[0], 10) + "\t";
    // The leading newline in the search anchors the match at the start of a line, so the same
    // numbers elsewhere in a line cannot match.
    EXPECT_NE(written.find("\n" + first), std::string::npos) << first;
    // The header names the water blank's full path on a line of its own.
    EXPECT_NE(written.find("\nWater file: " + dir.path("pure.wcf") + "\n"), std::string::npos) << "the blank is named";

    // The processed file again: its corrections are applied already.
    const auto again = run(dir, "process '" + dir.path("out.dat") + "' -o '" + dir.path("again.dat") +
                                    "' --temperature-correction");
    // A refusal of the data gives exit code 1, as with the other data refusals in this file.
    // Option conflicts elsewhere give 2.
    EXPECT_EQ(again.status, 1);
    // The message begins with the input's file name, so a user running several inputs sees which
    // file was refused.
    EXPECT_NE(again.err.find("out.dat: This data set holds processed data: its values already carry the corrections"),
              std::string::npos)
        << again.err;
    // The refused run leaves no output file behind.
    EXPECT_FALSE(fs::exists(dir.path("again.dat")));
}

// The processing beyond the standard corrections, through the options:
// what the library writes with the same settings.
// decode --meter-temperatures writes what the library writes with the
// columns; process then takes the onboard temperature and the onboard lag
// from them, which a file decoded without them refuses.
TEST(ProcessBinary, DecodeWithTheMetersTemperaturesGivesProcessTheOnboardSource) {
    // Decodes the capture twice, with and without the meter's temperature columns, and checks that
    // process's onboard source works only on the file that has them.
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast.bin"));
    // A separate folder for the second decode, so both outputs keep the name cast.dat without
    // clashing.
    fs::create_directories(dir.path("meter"));
    // The plain decode writes cast.dat beside the copied capture. It is used below as the file
    // that must be refused.
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + dir.path("cast.bin") + "'").status, 0);
    // With -o naming a folder, decode writes the file under its input's name inside it, as
    // meter/cast.dat is read below.
    const auto decoded =
        run(dir, "decode --meter-temperatures --dev '" + dev + "' '" + dir.path("cast.bin") + "' -o '" +
                     dir.path("meter") + "'");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    {
        HYP_Data imported;
        import_raw_capture(dev, dir.path("cast.bin"), imported);
        // write_meter_temperatures is the library's switch for the columns --meter-temperatures
        // adds.
        imported.write_meter_temperatures = true;
        imported.write_raw_text(dir.path("library.dat"));
        EXPECT_EQ(read_text(dir.path("meter/cast.dat")), read_text(dir.path("library.dat")));
    }
    // The plain decode's file must lack the "Temp(C)" column title, so the columns appear only
    // when asked for.
    EXPECT_EQ(read_text(dir.path("cast.dat")).find("Temp(C)"), std::string::npos) << "off unless asked";

    // The option text ends with "-o '", so each use appends its own output path and the closing
    // quote.
    const std::string onboard = " --temperature-correction --temperature-source onboard -o '";
    const auto corrected = run(dir, "process '" + dir.path("meter/cast.dat") + "'" + onboard + dir.path("m.dat") + "'");
    ASSERT_EQ(corrected.status, 0) << corrected.err;
    // The processed file's header states the onboard source was used.
    EXPECT_NE(read_text(dir.path("m.dat")).find("Using onboard sensors for temperature."), std::string::npos);
    // The same onboard options on the file decoded without the columns must be refused.
    const auto refused = run(dir, "process '" + dir.path("cast.dat") + "'" + onboard + dir.path("p.dat") + "'");
    EXPECT_EQ(refused.status, 1);
    // The message is the library's own constant, so the binary's text cannot drift from the
    // library's.
    EXPECT_NE(refused.err.find(HYP_Data::onboard_temperature_missing_text), std::string::npos) << refused.err;
    // The refused run leaves no output file behind.
    EXPECT_FALSE(fs::exists(dir.path("p.dat")));

    // The lag is estimated from the onboard temperature, with the relation given as falling.
    const auto lag = run(dir, "process '" + dir.path("meter/cast.dat") + "' --ctd '" + examples +
                                  "/ctd_example.txt' --ctd-lag auto --ctd-lag-source onboard "
                                  "--ctd-lag-relation falls -o '" +
                                  dir.path("lag.dat") + "'");
    EXPECT_EQ(lag.status, 0) << lag.err;
    // The meter's temperature falls as this cast's CTD warms: its own
    // correlation is negative, and both reports say the sense chosen.
    EXPECT_NE(lag.out.find("CTD lag"), std::string::npos) << lag.out;
    // "(correlation -0." matches only a negative correlation whose size is below one.
    EXPECT_NE(lag.out.find("(correlation -0."), std::string::npos) << lag.out;
    // The console report states the chosen sense in words, and the file header below must do the
    // same.
    EXPECT_NE(lag.out.find(", the series taken to fall as the water warms, "), std::string::npos) << lag.out;
    // The processed file's header is read whole; on failure only its first 2000 characters are
    // printed.
    const std::string lag_header = read_text(dir.path("lag.dat"));
    EXPECT_NE(lag_header.find("estimated by correlating the CTD temperature with the meter's temperature, taken to "
                              "fall as the water warms (correlation -0."),
              std::string::npos)
        << lag_header.substr(0, 2000);

    const auto netcdf = run(dir, "decode --meter-temperatures --format netcdf --dev '" + dev + "' '" +
                                     dir.path("cast.bin") + "'");
    // Exit code 2: the combination of options is refused before any decoding, unlike the data
    // refusals that give 1.
    EXPECT_EQ(netcdf.status, 2);
    EXPECT_NE(netcdf.err.find("--meter-temperatures: adds columns to text files only (--format text)"),
              std::string::npos)
        << netcdf.err;
}

// Each case runs process on the same decoded file and replays the same settings through the
// library, comparing the two outputs whole.
TEST(ProcessBinary, ResidualLagRottgersAndBinningWriteWhatTheLibraryWrites) {
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast1.bin"));
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + dir.path("cast1.bin") + "'").status, 0);
    // Each case pairs the binary's options with a function setting the HYP_Data fields those
    // options must set.
    struct {
        const char* name;
        std::string arguments;
        std::function<void(HYP_Data&)> settings;
    } cases[] = {
        {"residual fit, lag 500 ms, 10 s median bins",
         " --temperature-correction --temperature-source ctd --residual --ctd-lag 500 --bin 10s --bin-statistic median",
         [](HYP_Data& d) {
             // Binning is switched on here, and its kind is set by the binning fields below.
             d.do_temp = d.do_residual = d.do_bin = true;
             d.temp_source = 2;
             d.ctd_lag_ms = 500;
             // "--bin 10s": the trailing s makes a time bin of 10 seconds, not a bin of 10
             // records.
             d.binning.by_time = true;
             d.binning.seconds = 10;
             d.binning.statistic = bin_statistic::median;
         }},
        {"Rottgers with its acceptance, 7-record bins", " --scattering rottgers --acceptance 0.6 --bin 7",
         [](HYP_Data& d) {
             // Binning is switched on here too, with no temperature or CTD source chosen.
             d.do_scat = d.do_bin = true;
             // The numeric method must equal what --scattering rottgers sets, or the comparison
             // fails.
             d.scat_method = 4;
             d.rottgers.acceptance = 0.6;
             // "--bin 7" without s gives bins of 7 records.
             d.binning.points = 7;
         }},
    };
    // Every case writes the same out.dat, which is why the command uses -f to replace the file the
    // previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -f lets this run replace the out.dat the previous case wrote. Every case merges the
        // example CTD file.
        const auto r = run(dir, "process -f '" + dir.path("cast1.dat") + "' -o '" + dir.path("out.dat") + "' --ctd '" +
                                    examples + "/ctd_example.txt'" + c.arguments);
        // A failing case stops its own loop iteration, and SCOPED_TRACE names the case in the log.
        ASSERT_EQ(r.status, 0) << r.err;
        HYP_Data d;
        d.load_file(dir.path("cast1.dat"), false);
        d.ctd_file.load(examples + "/ctd_example.txt", 1, 3, 5, 2);
        // The CLI applies these constants even when the case names no temperature or salinity, so
        // the replay sets them first and a case can still override them.
        d.const_temp = 21.0;  // the options' defaults
        d.const_saln = 17.0;
        // The settings come before merge_ctd, so the lag the first case sets is in place when the
        // merge runs.
        c.settings(d);
        d.merge_ctd();
        // Each record is corrected in order into corrected_records, which write_processed writes
        // out.
        for (std::size_t i = 0; i < d.records.size(); ++i) d.corrected_records.push_back(d.correct_one_line(int(i)));
        d.write_processed(dir.path("library_out.dat"), true, false);
        // The binary's file and the library's must match byte for byte for each case.
        EXPECT_EQ(read_text(dir.path("out.dat")), read_text(dir.path("library_out.dat")));
    }

    // A bin size with an unknown suffix is refused with exit code 1. The message shows both
    // accepted forms, a record count and seconds with s.
    const auto bad_bin = run(dir, "process '" + dir.path("cast1.dat") + "' -o '" + dir.path("bad.dat") + "' --bin 6m");
    // The refusal is a data-level failure here, giving 1 rather than the usage code 2.
    EXPECT_EQ(bad_bin.status, 1);
    EXPECT_NE(bad_bin.err.find("\"6m\" is not a number of records (6) or of seconds (60s)."), std::string::npos)
        << bad_bin.err;
}

// Filtered switching: the example records with every second group of ten
// stripped of 0.5 1/m of c and 0.1 of a, as if the filter had taken the particles.
TEST(ProcessBinary, ParticulateFindsTheFilteredPeriodsAndWritesWhatTheLibraryWrites) {
    // Builds an underway file from the example with steps in a and c, then checks that particulate
    // finds those steps as filtered periods like the library does.
    testing::scratch_directory dir;
    HYP_Data d;
    // The records are imported straight from the example capture, without running decode.
    import_raw_capture(examples + "/hyp_example.dev", examples + "/hyp_example.bin", d);
    for (std::size_t i = 0; i < d.records.size(); ++i) {
        // Groups of ten with an odd index are left lower. Record 15 gives group 1 and is skipped;
        // record 25 gives group 2 and is raised. Of 61 records, 10-19, 30-39 and 50-59 stay low:
        // three periods.
        if ((i / 10) % 2 == 1) continue;
        for (double& x : d.records[i].a) x += 0.1;
        for (double& x : d.records[i].c) x += 0.5;
    }
    // The altered records are written as a raw text file for particulate to read.
    d.write_raw_text(dir.path("underway.dat"));

    // --min-duration is in seconds; the library's field below takes milliseconds, so 1 becomes
    // 1000.0.
    const auto r = run(dir, "particulate '" + dir.path("underway.dat") + "' --min-duration 1 --min-step 0.1");
    ASSERT_EQ(r.status, 0) << r.err;
    // The summary line reports the three low groups as filtered periods.
    EXPECT_NE(r.out.find(": 3 filtered periods -> "), std::string::npos) << r.out;
    HYP_Data library;
    library.load_file(dir.path("underway.dat"), false);
    library.switching_from_steps.min_step = 0.1;
    library.switching_from_steps.min_duration_ms = 1000.0;
    // switching_periods returns each period as its first and last record index, both inclusive, as
    // the expected {10, 19} shows.
    const auto periods = library.switching_periods();
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(periods[0], (filtered_period{10, 19}));
    library.write_particulate(dir.path("library_p.dat"));
    // With no -o, particulate writes the input's name with _particulate beside it.
    EXPECT_EQ(read_text(dir.path("underway_particulate.dat")), read_text(dir.path("library_p.dat")));

    // The flush time and the span's records, as the options set them.
    const auto inside = run(dir, "particulate '" + dir.path("underway.dat") + "' -o '" + dir.path("inside.dat") +
                                     "' --min-duration 1 --min-step 0.1 --flush 0 --particulate-span inside");
    ASSERT_EQ(inside.status, 0) << inside.err;
    // The library is given the same flush time and span as the command line, changing the same
    // object that made the first file.
    library.switching.flush_ms = 0.0;
    library.switching.span = particulate_span::inside;
    // write_particulate returns its counts, which build the exact summary line the binary must
    // print.
    const particulate_counts counts = library.write_particulate(dir.path("library_inside.dat"));
    EXPECT_EQ(read_text(dir.path("inside.dat")), read_text(dir.path("library_inside.dat")));
    EXPECT_NE(inside.out.find(": 3 filtered periods -> " + dir.path("inside.dat") + " (" +
                              std::to_string(counts.written) + " records; left out while flushing 0; outside the "
                              "periods " + std::to_string(counts.outside) + " left out)\n"),
              std::string::npos)
        << inside.out;
    // With the span set to inside, some records outside the periods must have been left out, or
    // the check above would prove little.
    EXPECT_GT(counts.outside, 0u);
    // --flush rejects a value that is not finite.
    const auto bad_flush = run(dir, "particulate '" + dir.path("underway.dat") + "' --flush nan");
    // Any nonzero code counts as a refusal here, since the exact code is not checked.
    EXPECT_NE(bad_flush.status, 0);
    EXPECT_NE(bad_flush.err.find("--flush: \"nan\" is not a finite number"), std::string::npos) << bad_flush.err;

    // A valve schedule can set the periods directly instead of finding them from steps.
    const std::string schedule = dir.path("valve.txt");
    // The schedule has a "start end" title line and one row holding the times of records 10 and
    // 19. The temporary stream closes, and so flushes, at the end of the statement.
    std::ofstream(schedule) << "start end\n" << d.records[10].time << ' ' << d.records[19].time << '\n';
    const auto scheduled = run(dir, "particulate '" + dir.path("underway.dat") + "' --schedule '" + schedule + "' -o '" +
                                        dir.path("scheduled.dat") + "'");
    // The run must succeed before its summary is read.
    ASSERT_EQ(scheduled.status, 0) << scheduled.err;
    // The schedule's single row gives exactly one period.
    EXPECT_NE(scheduled.out.find(": 1 filtered periods -> "), std::string::npos) << scheduled.out;
}

// Every record's counts as the decoder itself gives them: the capture fed
// 16 bytes at a time, fewer than any packet holds, so that a feed accepts at
// most one packet, whose counts are then the newest (back_counts). Laid out
// as the file lays them out: a row per record, the records' channels; a
// nine-channel frame's ten records each take their block's signals and the
// frame's references, of the lines its device file maps the channels to.
struct decoded_counts {
    // For the continuous-spectrum reader these are the device file's wavelength counts; for the
    // nine-channel reader, 9 each.
    std::size_t a_channels = 0, c_channels = 0;
    // Each vector is row-major, records by channels, the layout the NetCDF variables are compared
    // in.
    std::vector<double> a_signal, a_reference, c_signal, c_reference;
};

// Feeds the capture to the decoder itself and collects the counts of every record in file order,
// for comparison with the binary's --raw-counts variables.
decoded_counts counts_from_the_decoder(const std::string& dev, const std::string& capture, bool nine_channel) {
    // Both readers are used through the parent_reader base, so the feeding loop below is the same
    // for both kinds.
    std::unique_ptr<parent_reader> reader;
    if (nine_channel)
        reader = std::make_unique<flt_reader>();
    else
        reader = std::make_unique<hyp_reader>();
    // The device file must be loaded before any bytes are fed, since the wavelength counts below
    // come from reader->dev.
    reader->load_devfile(dev);
    // lines stays empty for the continuous-spectrum reader and is only read on the nine-channel
    // path.
    flt_channel_lines lines;
    if (nine_channel) {
        // The mapping gives, for each a and c channel, the line index its signal and reference are
        // taken from in a frame.
        EXPECT_TRUE(map_flt_channel_lines(reader->dev, lines));
    }
    decoded_counts out;
    // Nine for each of a and c on the nine-channel path; otherwise one count per device
    // wavelength.
    out.a_channels = nine_channel ? 9 : reader->dev.a_wl.size();
    out.c_channels = nine_channel ? 9 : reader->dev.c_wl.size();
    // Called after each feed with the packet count from before it. It takes the newest packet's
    // counts only if the feed completed one.
    const auto take_newest = [&](std::size_t packets_before) {
        // A feed that completed no packet adds nothing.
        if (reader->packets.size() == packets_before) return;
        // back_counts gives the counts of the newest packet only, which is why a feed must never
        // complete more than one.
        const packet_counts& k = reader->packets.back_counts();
        if (!nine_channel) {
            // Feeding 16 bytes at a time must complete at most one packet, or earlier packets'
            // counts would be lost.
            EXPECT_EQ(reader->packets.size(), packets_before + 1);
            out.a_signal.insert(out.a_signal.end(), k.a_sig.begin(), k.a_sig.end());
            out.a_reference.insert(out.a_reference.end(), k.a_ref.begin(), k.a_ref.end());
            out.c_signal.insert(out.c_signal.end(), k.c_sig.begin(), k.c_sig.end());
            out.c_reference.insert(out.c_reference.end(), k.c_ref.begin(), k.c_ref.end());
            return;
        }
        // A nine-channel frame adds ten packets at once, one per block, all read from the one
        // back_counts.
        EXPECT_EQ(reader->packets.size(), packets_before + 10);  // one frame
        for (std::size_t block = 0; block < 10; ++block) {
            for (const int line : lines.a_line) {
                out.a_signal.push_back(k.flt_signals[block * 18 + static_cast<std::size_t>(line)]);
                out.a_reference.push_back(k.flt_references[static_cast<std::size_t>(line)]);
            }
            for (const int line : lines.c_line) {
                out.c_signal.push_back(k.flt_signals[block * 18 + static_cast<std::size_t>(line)]);
                out.c_reference.push_back(k.flt_references[static_cast<std::size_t>(line)]);
            }
        }
    };
    // The whole capture is read as bytes into a string.
    const std::string bytes = read_text(capture);
    // Steps through the bytes 16 at a time; the last step takes what remains. A 100-byte capture
    // feeds at 0, 16, and so on to 96, where n is 4.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t before = reader->packets.size();
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
        reader->feed(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n);
        take_newest(before);
    }
    // Input held back until the end is completed by finish_input, and any packet it completes is
    // taken like the others.
    const std::size_t before = reader->packets.size();
    reader->finish_input();
    take_newest(before);
    // The collected a counts must cover every record the reader kept, channel by channel.
    EXPECT_EQ(out.a_signal.size(), reader->records.size() * out.a_channels);
    return out;
}

// Decodes each example to NetCDF with and without --raw-counts and checks the four count variables
// against the decoder's own counts.
TEST(ProcessBinary, RawCountsAreTheDecodersOwnForEveryRecord) {
    const struct {
        const char* name;
        const char* model;
        bool nine_channel;
    } cases[] = {{"continuous-spectrum", "hyp", false}, {"nine-channel", "flt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::scratch_directory dir;
        const std::string dev = examples + "/" + c.model + "_example.dev";
        const std::string capture = examples + "/" + c.model + "_example.bin";
        // A fixed --start-time lets NetCDF decoding proceed even though the example's file name
        // carries no time stamp.
        const std::string decode = "decode --format netcdf --start-time 2010-03-18T14:05:09Z --dev '" + dev + "' '" +
                                   capture + "' -o '";
        // The two runs write into separate folders, so both files keep the same name.
        const auto with = run(dir, decode + dir.path("with") + "' --raw-counts");
        ASSERT_EQ(with.status, 0) << with.err;
        const auto without = run(dir, decode + dir.path("without") + "'");
        ASSERT_EQ(without.status, 0) << without.err;

        // The expected counts come from feeding the same capture to the decoder directly, with no
        // use of the binary.
        const decoded_counts expected = counts_from_the_decoder(dev, capture, c.nine_channel);
        const std::string nc_name = std::string(c.model) + "_example.nc";
        testing::netcdf_file nc(dir.path("with/" + nc_name));
        // The length of the time dimension is the number of records written.
        const std::size_t records = nc.shape("time")[0];
        ASSERT_GT(records, 0u);
        // The decoder's counts must cover exactly that many records, so a mismatch shows before
        // the element-by-element comparison.
        ASSERT_EQ(expected.a_signal.size(), records * expected.a_channels);
        const struct {
            const char* variable;
            const char* dimension;
            std::size_t channels;
            const std::vector<double>* counts;
        } variables[] = {{"a_signal_counts", "wavelength_a", expected.a_channels, &expected.a_signal},
                         {"a_reference_counts", "wavelength_a", expected.a_channels, &expected.a_reference},
                         {"c_signal_counts", "wavelength_c", expected.c_channels, &expected.c_signal},
                         {"c_reference_counts", "wavelength_c", expected.c_channels, &expected.c_reference}};
        for (const auto& v : variables) {
            SCOPED_TRACE(v.variable);
            // nc.variable gives the variable's id, used by the direct netCDF C library queries
            // below.
            const int var = nc.variable(v.variable);
            nc_type type = NC_NAT;
            // The counts are stored as integers, even though they are read back below as doubles.
            nc_inq_vartype(nc.id(), var, &type);
            EXPECT_EQ(type, NC_INT);
            int dims[2] = {-1, -1};
            // Asks for the ids of the variable's two dimensions; the second must be its side's
            // wavelength dimension.
            nc_inq_vardimid(nc.id(), var, dims);
            char dim_name[NC_MAX_NAME + 1] = {};
            nc_inq_dimname(nc.id(), dims[1], dim_name);
            EXPECT_EQ(std::string(dim_name), v.dimension);
            // The shape must be records by channels.
            EXPECT_EQ(nc.shape(v.variable), (std::vector<std::size_t>{records, v.channels}));
            const std::vector<double> values = nc.values(v.variable);
            ASSERT_EQ(values.size(), v.counts->size());
            // Values are compared in row-major order. With 83 channels, i = 170 is record 2,
            // channel 4, as the failure message reports.
            for (std::size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(values[i], (*v.counts)[i]) << "record " << i / v.channels << ", channel " << i % v.channels;
            // Counts carry units "1", and their comment must name them as raw counts before
            // calibration.
            EXPECT_EQ(nc.text(v.variable, "units"), "1");
            EXPECT_TRUE(nc.text(v.variable, "long_name").has_value());
            EXPECT_EQ(nc.text(v.variable, "coverage_content_type"), "physicalMeasurement");
            const std::optional<std::string> comment = nc.text(v.variable, "comment");
            ASSERT_TRUE(comment.has_value());
            EXPECT_NE(comment->find("raw counts before calibration"), std::string::npos) << *comment;
            // Compressed and chunked by time, as a and c are.
            int storage = -1;
            std::size_t chunks[2] = {};
            nc_inq_var_chunking(nc.id(), var, &storage, chunks);
            EXPECT_EQ(storage, NC_CHUNKED);
            EXPECT_EQ(chunks[1], v.channels);
            int shuffle = 0, deflate = 0, level = 0;
            // deflate set to 1 means compression is on; the shuffle flag and the level are not
            // checked.
            nc_inq_var_deflate(nc.id(), var, &shuffle, &deflate, &level);
            EXPECT_EQ(deflate, 1);
        }
        // The records themselves are the same with and without the counts.
        testing::netcdf_file plain(dir.path("without/" + nc_name));
        // a and c must be identical with and without the counts, so adding the counts leaves the
        // records unchanged.
        EXPECT_EQ(plain.values("a"), nc.values("a"));
        EXPECT_EQ(plain.values("c"), nc.values("c"));
        // The file made without the option holds no variable whose name contains "_counts".
        for (const std::string& name : plain.variables()) EXPECT_EQ(name.find("_counts"), std::string::npos) << name;
    }
}

// --raw-counts belongs to decode's NetCDF files alone.
TEST(ProcessBinary, RawCountsAreRefusedWhereTheyDoNotApply) {
    // Each misuse of --raw-counts must be refused with the usage code 2 before any file is
    // written.
    testing::scratch_directory dir;
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast.bin"));
    const std::string dev = examples + "/hyp_example.dev";
    // Makes cast.dat, which the process case reads.
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + dir.path("cast.bin") + "'").status, 0);
    const struct {
        const char* name;
        std::string arguments;
        const char* message;
    } cases[] = {
        {"decode to text", "decode --raw-counts --dev '" + dev + "' '" + dir.path("cast.bin") + "' -o '" +
                               dir.path("text") + "'",
         "--raw-counts: adds variables to NetCDF files only (--format netcdf)"},
        {"decode to text, said", "decode --raw-counts --format text --dev '" + dev + "' '" + dir.path("cast.bin") +
                                     "' -o '" + dir.path("text") + "'",
         "--raw-counts: adds variables to NetCDF files only (--format netcdf)"},
        {"process", "process --format netcdf --raw-counts --start-time 2010-03-18T14:05:09Z '" +
                        dir.path("cast.dat") + "' -o '" + dir.path("processed.nc") + "'",
         "--raw-counts"},
    };
    for (const auto& c : cases) {
        const auto refused = run(dir, c.arguments);
        // Exit code 2, the usage refusal, with the case's name in the failure message.
        EXPECT_EQ(refused.status, 2) << c.name << ": " << refused.err;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.name << ": " << refused.err;
        // Neither the text folder nor the NetCDF file may exist after any refused case.
        EXPECT_FALSE(fs::exists(dir.path("text"))) << c.name;
        EXPECT_FALSE(fs::exists(dir.path("processed.nc"))) << c.name;
    }
}

TEST(ProcessBinary, ManyInputsGoIntoAFolderAndNineChannelDataWork) {
    // Two copies of the nine-channel capture are decoded into one folder, then processed together
    // into another folder.
    testing::scratch_directory dir;
    fs::copy_file(examples + "/flt_example.bin", dir.path("a.bin"));
    fs::copy_file(examples + "/flt_example.bin", dir.path("b.bin"));
    // With several inputs, -o names a folder, and each output keeps its input's name there.
    ASSERT_EQ(run(dir, "decode --dev '" + examples + "/flt_example.dev' '" + dir.path("a.bin") + "' '" +
                           dir.path("b.bin") + "' -o '" + dir.path("decoded") + "'")
                  .status,
              0);
    // The trailing slash on -o names the folder for the processed files.
    const auto r = run(dir, "process '" + dir.path("decoded/a.dat") + "' '" + dir.path("decoded/b.dat") + "' -o '" +
                                dir.path("processed/") + "' --temperature-correction --temperature 12 --scattering baseline");
    ASSERT_EQ(r.status, 0) << r.err;
    int files = 0;
    // Every file in the folder is loaded back as data.
    for (const auto& entry : fs::directory_iterator(dir.path("processed"))) {
        ++files;
        HYP_Data back;
        back.load_file(entry.path().string(), false);
        // Each processed file loads back with all its records.
        EXPECT_EQ(back.records.size(), 40u) << entry.path();  // four frames sent, the last one too
        // is_processed marks a file that already holds processed data.
        EXPECT_TRUE(back.is_processed);
    }
    // Exactly one output per input, no more and no fewer.
    EXPECT_EQ(files, 2);
}

// A file longer than the batches process reads at a time (4096 records):
// what the library writes when it holds every record at once, and a line
// refused near the end leaves no file behind, as when the whole file was
// read before writing.
TEST(ProcessBinary, ALongFileIsWrittenAsWhenReadWhole) {
    // Builds a 9000-record file, longer than one batch, and checks that process writes it as the
    // library does when holding every record in memory.
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    HYP_Data cast;
    // The example's 61 records serve as the template for every round.
    import_raw_capture(dev, examples + "/hyp_example.bin", cast);
    ASSERT_EQ(cast.records.size(), 61u);
    // 9,000 records: two whole batches and part of a third, the example's
    // 61 records over and over, each round 61 x 250 ms later.
    HYP_Data day;
    import_raw_capture(dev, examples + "/hyp_example.bin", day);
    // Record 61 onward is a copy of record i % 61.
    for (std::size_t i = 61; i < 9000; ++i) {
        hyp_data record = cast.records[i % 61];
        // Each round adds 15250 ms, that is 61 x 250 ms. For i = 130 the copy is record 8, shifted
        // by 2 x 15250 = 30500 ms.
        record.time += 15250.0 * static_cast<double>(i / 61);
        // append_record adds the shifted copy to day's records.
        day.append_record(record);
    }
    day.write_raw_text(dir.path("long.dat"));

    // Three option sets: the CTD merged with a lag, the residual fit, and no correction at all.
    struct {
        const char* name;
        std::string options;
    } cases[] = {
        {"CTD merged, temperature and salinity from it, proportional scattering",
         "--ctd '" + examples + "/ctd_example.txt' --ctd-lag 1500 --temperature-correction --temperature-source ctd "
         "--salinity-correction --salinity-source ctd --scattering proportional --reference-wavelength 712"},
        {"the residual fit, constant temperature", "--residual --temperature-correction --temperature 14"},
        {"no correction", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -f since every case writes the same streamed.dat.
        const auto r = run(dir, "process -f '" + dir.path("long.dat") + "' -o '" + dir.path("streamed.dat") + "' " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        // The binary prints one exact summary line, with the 9000-record count.
        EXPECT_EQ(r.out, dir.path("long.dat") + ": 9000 records -> " + dir.path("streamed.dat") + "\n");

        // The library, every record in memory: the options parsed as the
        // binary parses them.
        process_options options;
        // The same option parser the binary uses fills a process_options, so the library run gets
        // exactly the binary's settings.
        CLI::App app;
        add_process_options(app, options);
        const std::string command_line = "'" + dir.path("long.dat") + "' " + c.options;
        // The second argument false tells CLI11 the string holds no program name before the
        // options.
        app.parse(command_line, false);
        HYP_Data whole;
        // apply_process_options loads the whole file into whole and applies the settings to it.
        apply_process_options(options, dir.path("long.dat"), whole);
        ASSERT_EQ(whole.records.size(), 9000u);
        // write_corrected writes whole as the expected file.
        write_corrected(whole, dir.path("whole.dat"));
        // The streamed output must equal the whole-file output byte for byte.
        EXPECT_EQ(read_text(dir.path("streamed.dat")), read_text(dir.path("whole.dat")));
    }

    // Line 8,500 of the data holds a word where a number belongs.
    std::string text = read_text(dir.path("long.dat"));
    // Builds a copy of the file with one bad line near its end.
    std::size_t at = text.size();
    // Walks back from the end over 500 newlines. "abc" then goes at the start of the line after
    // the 500th newline from the end, so its first number begins with letters.
    for (int lines_back = 0; lines_back < 500; ++lines_back) at = text.rfind('\n', at - 1);
    text.insert(at + 1, "abc");
    // Binary mode writes the text back unchanged.
    std::ofstream(dir.path("refused.dat"), std::ios::binary) << text;
    // The bad line lies past the first batches, so this checks that no file is begun before the
    // refusal.
    const auto refused = run(dir, "process '" + dir.path("refused.dat") + "' -o '" + dir.path("refused_out.dat") + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused.dat"), std::string::npos) << refused.err;
    // No output is left, as if the whole file had been read before any writing.
    EXPECT_FALSE(fs::exists(dir.path("refused_out.dat")));

    // What was at the output path stays whole, and nothing is left beside it.
    std::ofstream(dir.path("kept.dat"), std::ios::binary) << "an earlier result\n";
    const auto kept = run(dir, "process -f '" + dir.path("refused.dat") + "' -o '" + dir.path("kept.dat") + "'");
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(read_text(dir.path("kept.dat")), "an earlier result\n");
    // dir.path("") is the scratch folder itself. No file whose name contains ".partial" may remain
    // in it.
    for (const auto& entry : fs::directory_iterator(dir.path("")))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();

    // An output naming its own input is refused, --overwrite or not, and the
    // input stays as it was.
    fs::copy_file(dir.path("long.dat"), dir.path("self.dat"));
    // The same path as input and output is refused even with -f.
    const auto self = run(dir, "process -f '" + dir.path("self.dat") + "' -o '" + dir.path("self.dat") + "'");
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("self.dat is one of the files it would be made from"), std::string::npos) << self.err;
    // The input must be unchanged after the refusal.
    EXPECT_EQ(read_text(dir.path("self.dat")), read_text(dir.path("long.dat")));
}

// Each refusal's message names the file and the reason, with exit code 1.
TEST(ProcessBinary, FailuresNameTheFileAndTheReason) {
    // A scratch folder for the captures and the files the cases write.
    testing::scratch_directory dir;
    // Both captures are copied, each paired below with the other kind's device file.
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast.bin"));
    fs::copy_file(examples + "/flt_example.bin", dir.path("flt.bin"));
    struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"nine-channel capture with a continuous-spectrum device file",
         "decode --dev '" + examples + "/hyp_example.dev' '" + dir.path("flt.bin") + "'",
         "flt.bin: Unable to read binary file.  Do you have the right devfile specified?"},
        {"continuous-spectrum capture with a nine-channel device file",
         "decode -f --dev '" + examples + "/flt_example.dev' '" + dir.path("cast.bin") + "'",
         "cast.bin: Pack record length not correct"},
        {"missing data file", "process '" + dir.path("absent.dat") + "'", "absent.dat: No such file or directory"},
        {"a device file as data", "process '" + examples + "/hyp_example.dev'",
         "File does not appear to be an HYP or FLT file."},
        {"a CTD file as data", "water '" + examples + "/ctd_example.txt' --lines 1-5 -o '" + dir.path("w.wcf") + "'",
         "ctd_example.txt: File does not appear to be an HYP or FLT file."},
    };
    // A data file to take records from.
    ASSERT_EQ(run(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + dir.path("cast.bin") + "'").status, 0);
    // Every case here, whatever its command, is expected to give exit code 1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run(dir, c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The records run 0 to 60, so a range starting at 50 reaches past the file.
    const auto range = run(dir, "water '" + dir.path("cast.dat") + "' --lines 50-99 -o '" + dir.path("w.wcf") + "'");
    EXPECT_EQ(range.status, 1);
    EXPECT_NE(range.err.find("Records 50-99 are not in the file, which holds records 0 to 60."), std::string::npos)
        << range.err;
    // The refusal writes no water file, for this case and for the CTD-as-data case, which targets
    // the same name.
    EXPECT_FALSE(fs::exists(dir.path("w.wcf")));
}

// --lines reads what the window's labels say, and nothing else.
TEST(ProcessBinary, LinesAreTheWindowsLabels) {
    // parse_line_range is given 460 records, 0 to 459. Ranges end before their second number, and
    // the result comes back sorted with no repeats.
    struct {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"458", {458}},
        {"Line 458", {458}},
        {"42-94", {}},  // filled below: 42 to 93
        {"Lines 42 - 94", {}},
        {"5,3,4-6", {3, 4, 5}},
        {"0-1", {0}},
        {"459-460", {459}},
    };
    // Both range forms give 42 to 93, the second number excluded.
    for (int n = 42; n < 94; ++n) cases[2].lines.push_back(n), cases[3].lines.push_back(n);
    // "5,3,4-6" gives {3, 4, 5}: sorted, with 5 once. "459-460" gives only 459, since 460 is past
    // the end.
    for (const auto& c : cases) EXPECT_EQ(parse_line_range(c.text, 460), c.lines) << c.text;
    // Refused: an empty text, non-integers, signs, empty or reversed ranges, 460 and beyond, a
    // trailing comma, a bare "Line", and more than one dash.
    const char* const refused[] = {"", "x", "1.5", "-3", "5-5", "7-3", "460", "0-461", "4,", "Line", "+4", "3-4-5"};
    // Every refusal throws failure.
    for (const char* text : refused) EXPECT_THROW(parse_line_range(text, 460), failure) << text;
}

// A capture of N whole records (nine-channel: N frames of ten) decodes to
// every one of them, as the simulator's truth counts them; cut inside its
// last record, to one record (frame) fewer, said to be lost.
TEST(ProcessBinary, DecodeKeepsTheLastRecordAndSaysWhatWasLost) {
    // The simulator writes captures of known size, and its truth file counts the records it wrote.
    testing::scratch_directory dir;
    for (const char* model : {"hyp", "flt"}) {
        const std::string dev = examples + "/" + model + "_example.dev";
        // A nine-channel record count is in records, ten per frame, so losses come in tens.
        const std::size_t per_chunk = std::string(model) == "flt" ? 10 : 1;
        for (const int count : {1, 2, 10}) {
            const std::string name = std::string(model) + std::to_string(count);
            SCOPED_TRACE(name);
            // The simulator's --count is in records, so nine-channel runs ask for ten per frame.
            const std::string sim = "'" BRINMAR_SIM_PATH "' --dev '" + dev + "' --out '" + dir.path(name + ".bin") +
                                    "' --count " + std::to_string(count * per_chunk) + " --truth '" + dir.path(name + ".txt") +
                                    "' >/dev/null 2>&1";
            // The simulator's own output is discarded; only its exit status and files are used.
            ASSERT_EQ(std::system(sim.c_str()), 0);
            std::size_t truth_lines = 0;
            {
                std::ifstream truth(dir.path(name + ".txt"));
                // Counts every line of the truth file.
                for (std::string line; std::getline(truth, line);) ++truth_lines;
            }
            // The truth file's first line is a comment, so the records are one fewer than its
            // lines.
            const std::size_t records = truth_lines - 1;  // a comment line first
            ASSERT_EQ(records, count * per_chunk);

            // The whole capture must decode with none lost.
            const auto whole = run(dir, "decode --dev '" + dev + "' '" + dir.path(name + ".bin") + "'");
            ASSERT_EQ(whole.status, 0) << whole.err;
            EXPECT_NE(whole.out.find(name + ".bin: " + std::to_string(records) + " records, 0 lost"),
                      std::string::npos)
                << whole.out;

            const std::string bytes = read_text(dir.path(name + ".bin"));
            // Cutting 5 bytes off the end breaks the last record or frame.
            std::ofstream(dir.path(name + "cut.bin"), std::ios::binary) << bytes.substr(0, bytes.size() - 5);
            const auto cut = run(dir, "decode --dev '" + dev + "' '" + dir.path(name + "cut.bin") + "'");
            // A one-record or one-frame capture cut this way has nothing whole left, and decode
            // fails with 1.
            if (records == per_chunk) {
                EXPECT_EQ(cut.status, 1);
                continue;
            }
            ASSERT_EQ(cut.status, 0) << cut.err;
            // Otherwise the cut record or frame is counted as lost. For flt with 2 frames this is
            // "10 records, 10 lost".
            EXPECT_NE(cut.out.find(name + "cut.bin: " + std::to_string(records - per_chunk) + " records, " +
                                   std::to_string(per_chunk) + " lost"),
                      std::string::npos)
                << cut.out;
        }
    }
}

// decode's summary counts every record the line destroyed, by its reason,
// across the whole capture: a streamed decode lets go of what it wrote, its
// counts of losses included, and must not forget them.
TEST(ProcessBinary, DecodeCountsEveryLossByItsReason) {
    // The simulator writes 100 records with the given faults, and decode's summary must count each
    // loss under its reason.
    testing::scratch_directory dir;
    struct {
        const char* name;
        std::string model, faults, summary;
    } const cases[] = {
        // 100 records: every 2nd with a wrong checksum (50); the 100th is one
        // of them, so 50 are decoded.
        {"every second checksum", "hyp", "--bad-checksum-every 2", "50 records, 50 lost (checksum 50)"},
        // Cut every 10th (10), bad pad every 7th but 70 (cut): 13.
        {"cut and pad", "hyp", "--cut-every 10 --bad-pad-every 7", "77 records, 23 lost (pad 13, cut 10)"},
        // 10 frames, every 3rd a wrong checksum: 3 frames of ten records.
        {"nine-channel checksum", "flt", "--bad-checksum-every 3", "70 records, 30 lost (checksum 30)"},
        {"clean", "hyp", "", "100 records, 0 lost ->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dev = examples + "/" + c.model + "_example.dev";
        const std::string capture = dir.path(std::string(c.name) + ".bin");
        // Each case's capture is named after the case, so no case reads another's file.
        const std::string sim = "'" BRINMAR_SIM_PATH "' --dev '" + dev + "' --out '" + capture + "' --count 100 " +
                                c.faults + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(sim.c_str()), 0);
        const auto decoded = run(dir, "decode --dev '" + dev + "' '" + capture + "'");
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        // The summary follows the capture's file name and a colon.
        EXPECT_NE(decoded.out.find(std::string(c.name) + ".bin: " + c.summary), std::string::npos) << decoded.out;
    }
}

// Numbers in a CTD file are read whole; a chosen column beyond a line's
// fields is refused; nothing is written either way.
TEST(ProcessBinary, CtdFilesAreReadStrictly) {
    // CTD files with one fault each are given to process, and each must be refused with the file,
    // line, column and reason.
    testing::scratch_directory dir;
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast.bin"));
    ASSERT_EQ(run(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + dir.path("cast.bin") + "'").status, 0);
    // Four fields per line, so a salinity column numbered 5 is past the end.
    std::ofstream(dir.path("four.ctd")) << "time pres temp saln\n0 0.5 14.2 33.9\n400 0.6 14.1 33.9\n";
    // The third value on its data line starts with a letter l, not a digit one.
    std::ofstream(dir.path("letter.ctd")) << "time pres temp cond saln\n0 0.5 14.2 42 33.9\n400 0.6 l4.7483 42 33.9\n";
    struct {
        const char* name;
        std::string arguments, message;
    } cases[] = {
        {"salinity column beyond four fields", "--ctd '" + dir.path("four.ctd") + "' --ctd-columns 1,2,3,5",
         dir.path("four.ctd") + ", line 2: column 5 (salinity) is beyond the line's 4 fields."},
        {"a letter l for a one", "--ctd '" + dir.path("letter.ctd") + "'",
         dir.path("letter.ctd") + ", line 3, column 3: \"l4.7483\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same output name for both cases; each must leave it absent.
        const auto r = run(dir, "process '" + dir.path("cast.dat") + "' -o '" + dir.path("out.dat") + "' " + c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Neither refusal leaves an output file.
        EXPECT_FALSE(fs::exists(dir.path("out.dat")));
    }
    // The four-column file with its own columns is fine.
    EXPECT_EQ(run(dir, "process '" + dir.path("cast.dat") + "' -o '" + dir.path("out.dat") + "' --ctd '" +
                           dir.path("four.ctd") + "' --ctd-columns 1,2,3,4")
                  .status,
              0);
}

// --skip-negative: the program's setting, named in the header.
TEST(ProcessBinary, SkipNegativeScatteringCorrections) {
    // The baseline method with --skip-negative, checked against the library with the same
    // settings.
    testing::scratch_directory dir;
    fs::copy_file(examples + "/hyp_example.bin", dir.path("cast.bin"));
    ASSERT_EQ(run(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + dir.path("cast.bin") + "'").status, 0);
    const auto r = run(dir, "process '" + dir.path("cast.dat") + "' -o '" + dir.path("out.dat") +
                                "' --scattering baseline --skip-negative");
    ASSERT_EQ(r.status, 0) << r.err;
    HYP_Data d;
    d.load_file(dir.path("cast.dat"), false);
    // The flags must match what --scattering baseline --skip-negative set.
    d.do_scat = true;
    d.scat_method = 1;
    d.scat_label_baseline = true;
    d.scat_skip_negative = true;
    // These constants come from the options' defaults, even though this run applies no temperature
    // or salinity correction.
    d.const_temp = 21.0;  // the options' constants, named in the header
    d.const_saln = 17.0;
    // No --reference-wavelength was given, so 715 must be what the options use by default, or the
    // comparison fails.
    d.set_scat_ref(715);
    for (std::size_t i = 0; i < d.records.size(); ++i) d.corrected_records.push_back(d.correct_one_line(int(i)));
    d.write_processed(dir.path("library.dat"), true, false);
    const std::string written = read_text(dir.path("out.dat"));
    // EXPECT_TRUE avoids printing both whole files when they differ.
    EXPECT_TRUE(written == read_text(dir.path("library.dat")));
    // The header states the setting on a line of its own.
    EXPECT_NE(written.find("\nScattering corrections resulting in negative values not applied.\n"), std::string::npos);
}

// The NetCDF files hold the numbers of the text files that the same command
// writes, to their last digit; the time starts at the stamp of a name as an
// older Brinmar named an acquisition, in the zone --timezone gives.
TEST(ProcessBinary, NetcdfFilesHoldTheTextFilesNumbers) {
    // Covers how the NetCDF start time is chosen: from the file name with a zone, from
    // --start-time, or refused.
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    // The capture is renamed so its name carries a time stamp that decode and process read.
    const std::string capture = dir.path("hyp477_20100318140509.bin");
    fs::copy_file(examples + "/hyp_example.bin", capture);
    // Runs the binary with TZ fixed to UTC, so the machine's zone cannot change the result.
    const std::string utc = "env TZ=UTC0 '" BRINMAR_PROCESS_PATH "' ";

    // Makes the text file the NetCDF files are compared against.
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + capture + "'").status, 0);
    // A local time in the name without its zone: no file, and the way to
    // give the zone said.
    const auto unzoned = run(dir, "decode --format netcdf --dev '" + dev + "' '" + capture + "'");
    EXPECT_EQ(unzoned.status, 1);
    // The message is the library's constant, which tells the user how to give the zone.
    EXPECT_NE(unzoned.err.find(start_unknown_process_text), std::string::npos) << unzoned.err;
    EXPECT_FALSE(fs::exists(dir.path("hyp477_20100318140509.nc")));
    // With --timezone UTC the stamp is read as UTC.
    const auto decoded = run(dir, "decode --format netcdf --timezone UTC --dev '" + dev + "' '" + capture + "'");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("-> " + dir.path("hyp477_20100318140509.nc")), std::string::npos) << decoded.out;
    {
        testing::netcdf_file nc(dir.path("hyp477_20100318140509.nc"));
        const std::string raw = read_text(dir.path("hyp477_20100318140509.dat"));
        std::size_t titles = 1;
        // Counts the header lines up to and including the one starting "Time(ms)\t"; titles starts
        // at 1 for that line. If it is the third line, the loop runs twice and gives 3.
        for (std::size_t at = 0; raw.compare(at, 9, "Time(ms)\t") != 0; at = raw.find('\n', at) + 1) ++titles;
        // Every number in the text file's rows must be in the NetCDF file.
        testing::expect_same_numbers(dir.path("hyp477_20100318140509.dat"), titles, nc);
        // The global attributes record the capture and device file paths as given.
        EXPECT_EQ(nc.text("", "raw_capture"), capture);
        EXPECT_EQ(nc.text("", "device_file"), dev);
        EXPECT_EQ(nc.text("", "processing_level"), "calibrated with the device file; no further correction");
    }

    // The same corrections are used for the text and the NetCDF runs.
    const std::string corrections = " --ctd '" + examples + "/ctd_example.txt' --temperature-correction" +
                                    " --temperature-source ctd --salinity-correction --salinity-source ctd" +
                                    " --scattering baseline --reference-wavelength 730";
    const std::string data = dir.path("hyp477_20100318140509.dat");
    ASSERT_EQ(run(dir, "process '" + data + "' -o '" + dir.path("out.dat") + "'" + corrections).status, 0);
    const std::string to_nc = "process --format netcdf '" + data + "' -o '" + dir.path("out.nc") + "'" + corrections;
    // --timezone +01:00 reads the stamp as one hour ahead of UTC, so the units below are an hour
    // earlier than the name.
    const auto processed = std::system((utc + to_nc + " --timezone +01:00 >/dev/null").c_str());
    ASSERT_EQ(processed, 0);
    {
        testing::netcdf_file nc(dir.path("out.nc"));
        // The processed text file's numbers must be the NetCDF file's.
        testing::expect_same_numbers(dir.path("out.dat"), 21, nc);
        EXPECT_EQ(nc.text("time", "units"), "milliseconds since 2010-03-18 13:05:09");
    }

    // --start-time wins over the name; its zone is its own.
    ASSERT_EQ(run(dir, to_nc + " -f --start-time 2010-03-18T12:00:00+02:00").status, 0);
    EXPECT_EQ(testing::netcdf_file(dir.path("out.nc")).text("time", "units"), "milliseconds since 2010-03-18 10:00:00");

    // A start time that is none is refused before anything is written.
    fs::remove(dir.path("out.nc"));
    const auto refused = run(dir, to_nc + " --start-time 18.3.2010");
    // A start time the parser cannot read is a data refusal, code 1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("\"18.3.2010\" is not a start time such as 2010-03-18T14:05:09Z"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir.path("out.nc")));

    // Several inputs: the Save command's names with .nc, in the folder.
    fs::copy_file(data, dir.path("second.dat"));
    // Two inputs to a folder in NetCDF format, each with an explicit start time.
    const auto many = run(dir, "process --format netcdf --start-time 2010-03-18T10:00:00Z '" + data + "' '" +
                                   dir.path("second.dat") + "' -o '" + dir.path("nc/") + "'");
    ASSERT_EQ(many.status, 0) << many.err;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path("nc"))) {
        ++files;
        // Each file gets the .nc extension and "_corrected_" in its name.
        EXPECT_EQ(entry.path().extension(), ".nc");
        EXPECT_NE(entry.path().filename().string().find("_corrected_"), std::string::npos);
    }
    EXPECT_EQ(files, 2);
    // The same input twice would give one name twice: refused before
    // anything is written.
    const auto twice = run(dir, "process --format netcdf '" + data + "' '" + data + "' -o '" + dir.path("nc2/") + "'");
    EXPECT_EQ(twice.status, 2);
    // Not even the folder is made.
    EXPECT_FALSE(fs::exists(dir.path("nc2")));
}

// The same capture gives the same NetCDF file byte for byte whatever the
// time zone of the computer that processes it: the start is in the name, in
// UTC. Each run is a process of its own with its own TZ, as a user's would be.
TEST(ProcessBinary, NetcdfIsTheSameFileUnderEveryTimeZone) {
    // The same decode and process runs under four zones must give byte-identical files.
    testing::scratch_directory dir;
    const std::string dev = examples + "/hyp_example.dev";
    // The name's stamp ends in Z, so it is read as UTC whatever the machine's zone.
    const std::string capture = dir.path("hyp477_20260601T080000Z.bin");
    fs::copy_file(examples + "/hyp_example.bin", capture);
    ASSERT_EQ(run(dir, "decode --dev '" + dev + "' '" + capture + "'").status, 0);
    const std::string data = dir.path("hyp477_20260601T080000Z.dat");
    const struct {
        const char* tz;
        int utc_midnight_hour;  // the local hour at 1970-01-01 00:00 UTC, to show the zone took effect
    } zones[] = {{"UTC", 0}, {"America/Los_Angeles", 16}, {"Europe/Berlin", 1}, {"PST8PDT,M3.2.0,M11.1.0", 16}};
    std::vector<std::string> decoded, processed;
    for (const auto& z : zones) {
        SCOPED_TRACE(z.tz);
        {
            // The zone is real on this machine: the C library reads it.
            const std::string hour = dir.path("hour.txt");
            // GNU date prints the local hour at epoch 0. If the zone data is missing, the hour
            // would not match.
            ASSERT_EQ(std::system(("env TZ='" + std::string(z.tz) + "' date -d @0 +%H >'" + hour + "'").c_str()), 0);
            EXPECT_EQ(std::stoi(read_text(hour)), z.utc_midnight_hour);
        }
        // Every run gets the same SOURCE_DATE_EPOCH value, so the runs differ only in TZ.
        const std::string env = "env TZ='" + std::string(z.tz) + "' SOURCE_DATE_EPOCH=1780300800 '" BRINMAR_PROCESS_PATH "' ";
        const std::string nc = dir.path("decoded.nc"), out = dir.path("processed.nc");
        // -f since each zone's run replaces the previous file in d.
        ASSERT_EQ(std::system((env + "decode --format netcdf -f --dev '" + dev + "' -o '" + dir.path("d") + "' '" +
                               capture + "' >/dev/null").c_str()),
                  0);
        // The decoded file takes the capture's name in the d folder.
        decoded.push_back(read_text(dir.path("d/hyp477_20260601T080000Z.nc")));
        // The processed run uses corrections and binning, so more of the writer is covered.
        ASSERT_EQ(std::system((env + "process --format netcdf -f '" + data + "' -o '" + out + "' --temperature-correction" +
                               " --scattering proportional --bin 6 >/dev/null").c_str()),
                  0);
        processed.push_back(read_text(out));
        testing::netcdf_file file(out);
        // Both the units and the coverage start must be in UTC, from the name's stamp.
        EXPECT_EQ(file.text("time", "units"), "milliseconds since 2026-06-01 08:00:00");
        EXPECT_EQ(file.text("", "time_coverage_start"), "2026-06-01T08:00:00Z");
    }
    // Each zone's files are compared with those of the first zone, UTC.
    for (std::size_t i = 1; i < decoded.size(); ++i) {
        // An empty read would make the equality below hold trivially.
        EXPECT_FALSE(decoded[i].empty());
        EXPECT_TRUE(decoded[i] == decoded[0]) << zones[i].tz << ": the decoded file differs from UTC's";
        EXPECT_TRUE(processed[i] == processed[0]) << zones[i].tz << ": the processed file differs from UTC's";
    }
}

// What a user sees of a processed file with ncdump -h: the CF attributes.
TEST(ProcessBinary, NcdumpShowsTheCfAttributesOfAProcessedFile) {
    // Reads the header as ncdump -h prints it, which needs ncdump on the PATH.
    testing::scratch_directory dir;
    const std::string capture = dir.path("hyp477_20100318140509.bin");
    fs::copy_file(examples + "/hyp_example.bin", capture);
    ASSERT_EQ(run(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + capture + "'").status, 0);
    const std::string nc = dir.path("processed.nc");
    // A processed NetCDF file with a start time and a CTD file, so its header holds the
    // CTD-derived variables and attributes.
    ASSERT_EQ(run(dir, "process --format netcdf '" + dir.path("hyp477_20100318140509.dat") + "' -o '" + nc +
                           "' --start-time 2010-03-18T13:05:09Z --ctd '" + examples +
                           "/ctd_example.txt' --temperature-correction --temperature-source ctd --scattering proportional")
                  .status,
              0);
    const std::string header = dir.path("header.txt");
    // ncdump must succeed; its header is written to a file and read back.
    ASSERT_EQ(std::system(("ncdump -h '" + nc + "' >'" + header + "'").c_str()), 0);
    const std::string text = read_text(header);
    // Each line is searched with its trailing newline, so it must appear as a whole line.
    for (const char* line : {
             "\ttime = UNLIMITED ; // (61 currently)",
             "\twavelength_a = 83 ;",
             "\twavelength_c = 83 ;",
             "\tdouble a(time, wavelength_a) ;",
             "\tdouble c(time, wavelength_c) ;",
             "\t\ttime:standard_name = \"time\" ;",
             "\t\ttime:units = \"milliseconds since 2010-03-18 13:05:09\" ;",
             "\t\ttime:calendar = \"standard\" ;",
             "\t\ta:units = \"m-1\" ;",
             "\t\tc:units = \"m-1\" ;",
             "\t\twavelength_a:units = \"nm\" ;",
             "\t\ttemperature:standard_name = \"sea_water_temperature\" ;",
             "\t\tsalinity:standard_name = \"sea_water_practical_salinity\" ;",
             "\t\tpressure:units = \"dbar\" ;",
             "\t\t:Conventions = \"CF-1.8, ACDD-1.3\" ;",
             "\t\t:instrument_serial_number = \"477\" ;",
             "\t\t:salinity_correction = \"not applied\" ;",
             "\t\t:water_blank_correction = \"not applied\" ;",
             "\t\t:processing_level = \"calibrated with the device file, corrected for temperature and scattering\" ;",
             "\t\t:temperature_salinity_coefficients = \"Sullivan et al. (2006), doi:10.1364/AO.45.005294\" ;",
         })
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << "missing: " << line << "\n" << text;
    // Only the beginning of each of these is checked, since their values hold paths or longer
    // text.
    for (const char* start : {"\t\t:history = \"", "\t\t:temperature_correction = \"applied: temperature of the merged CTD file",
                              "\t\t:scattering_correction = \"proportional:", "\t\t:references = \"Sullivan",
                              "\t\t:source_file = \"", "\t\t:ctd_file = \"", "\t\t:device_file_lines = \"HYP\\t"})
        EXPECT_NE(text.find(start), std::string::npos) << "missing: " << start << "\n" << text;
}

}  // namespace
}  // namespace brinmar
