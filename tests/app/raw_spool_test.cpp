/*
 * Tests the raw spool helpers in four areas. It builds spool file names from model, serial, UTC
 * start and process id, and parses them back, including an older stamp form. It picks out which
 * spools in a folder are interrupted because their process id no longer runs. It decides where the
 * spool folder lives. It moves interrupted spools from an older folder to a newer one. The folder
 * tests work under the temporary directory, in a folder named with the test's own process id, and
 * remove it when done.
 */
#include "app/raw_spool.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace brinmar {
namespace {

// A process id that no longer runs: a child that has exited and been reaped.
long finished_process_id() {
    // The child exits at once with _exit, which skips the copied process's atexit handlers and
    // stream flushing. waitpid reaps it, so the id no longer names a running process when it is
    // returned.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}

TEST(RawSpool, FileNameSaysModelSerialStartAndProcess) {
    // 2026-12-14 01:35:07 UTC: to 2026-01-01 56 years with 14 leap days
    // (1972 ... 2024), 56 * 365 + 14 = 20,454 days; then 347 days of 2026 to
    // 14 December: 20,801 days; then 1 h 35 min 7 s.
    const std::time_t start = 20801 * std::time_t{86400} + 3600 + 35 * 60 + 7;
    // Fields are joined by underscores in this order: model, serial, the start in UTC as
    // yyyymmddThhmmssZ, then the process id, with a .raw extension.
    EXPECT_EQ(raw_spool_file_name("hyp", 477, start, 4242), "hyp_477_20261214T013507Z_4242.raw");
    EXPECT_EQ(raw_spool_file_name("flt", 217, start, 1), "flt_217_20261214T013507Z_1.raw");

    // Parsing takes a full path and reads only the file name. The start comes back as the stamp's
    // text, not as a converted time.
    const auto read = read_raw_spool_name("/spool/hyp_477_20261214T013507Z_4242.raw");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->model, "hyp");
    EXPECT_EQ(read->serial, 477);
    EXPECT_EQ(read->started, "20261214T013507Z");
    EXPECT_EQ(read->process_id, 4242);
    // A spool an older Brinmar left, named in local time, is still found.
    const auto older = read_raw_spool_name("/spool/hyp_477_20261214013507_4242.raw");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->started, "20261214013507");
}

TEST(RawSpool, NamesOfOtherFilesAreNotSpools) {
    // Each name breaks one rule: the wrong extension, an unknown model, a 13-digit stamp, a
    // negative serial, a missing process id, a non-numeric process id, and no fields at all.
    for (const char* name : {"hyp_477_20261214013507_4242.bin", "abc_477_20261214013507_4242.raw",
                             "hyp_477_2026121401350_4242.raw", "hyp_-477_20261214013507_4242.raw",
                             "hyp_477_20261214013507.raw", "hyp_477_20261214013507_42x.raw", "notes.raw"}) {
        EXPECT_FALSE(read_raw_spool_name(std::string("/spool/") + name)) << name;
    }
}

TEST(RawSpool, InterruptedAreTheSpoolsWhoseProcessIsGone) {
    // The per-process folder is cleared first, so files left by an earlier run with the same id
    // cannot change the count.
    const auto folder = std::filesystem::temp_directory_path() / ("brinmar_spool_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const long gone = finished_process_id();
    const std::string left = "hyp_477_20261214013507_" + std::to_string(gone) + ".raw";
    // current_process_id() is this test's own process, which is alive, so this spool must not be
    // reported.
    const std::string running = "flt_217_20261214020000_" + std::to_string(current_process_id()) + ".raw";
    // Ten bytes are written so that the reported size can be checked against a known length.
    std::ofstream(folder / left, std::ios::binary) << "0123456789";
    std::ofstream(folder / running, std::ios::binary) << "01";
    std::ofstream(folder / "notes.txt") << "not a spool";

    // Only the spool whose process has exited is returned; the live one and the text file are
    // skipped. Each entry carries its path, its size in bytes and the serial read from its name.
    const auto found = interrupted_raw_spools(folder.string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, (folder / left).string());
    EXPECT_EQ(found[0].bytes, 10u);
    EXPECT_EQ(found[0].serial, 477);

    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(interrupted_raw_spools((folder / "missing").string()).empty());
    std::filesystem::remove_all(folder);
}

TEST(RawSpool, FolderIsStateNotConfiguration) {
    // Each case lists the settings folder, whether settings were named explicitly, the value of
    // XDG_STATE_HOME and the home folder.
    const struct {
        const char* name;
        bool settings_named;
        const char* xdg_state_home;
        const char* expected;
    } cases[] = {
        {"XDG_STATE_HOME set", false, "/var/state/jane", "/var/state/jane/Brinmar/spool"},
        {"XDG_STATE_HOME unset: the XDG default", false, "", "/home/jane/.local/state/Brinmar/spool"},
        {"XDG_STATE_HOME relative: ignored, as XDG asks", false, "state",
         "/home/jane/.local/state/Brinmar/spool"},
        {"throw-away settings keep their spool beside them", true, "/var/state/jane", "/tmp/demo/spool"},
    };
    // Named settings win over the environment, so the last case gives /tmp/demo/spool. Otherwise
    // an absolute XDG_STATE_HOME is used; an empty or relative one falls back to the home folder's
    // .local/state.
    for (const auto& c : cases)
        EXPECT_EQ(raw_spool_folder_for("/tmp/demo", c.settings_named, c.xdg_state_home, "/home/jane"), c.expected)
            << c.name;
}

// The first start after the spool moved takes the interrupted captures an
// older Brinmar left beside the settings, so that they are still offered.
TEST(RawSpool, SpoolsOfTheOldFolderMoveToTheNewOne) {
    namespace fs = std::filesystem;
    const auto root = fs::temp_directory_path() / ("brinmar_spool_move_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path old_folder = root / "config" / "Brinmar" / "spool", new_folder = root / "state" / "Brinmar" / "spool";
    fs::create_directories(old_folder);
    const long gone = finished_process_id();
    const std::string left = "hyp_477_20261214013507_" + std::to_string(gone) + ".raw";
    // The running spool uses the UTC stamp form and the left one uses the older form, so the move
    // must recognise both.
    const std::string running = "flt_217_20261214T020000Z_" + std::to_string(current_process_id()) + ".raw";
    std::ofstream(old_folder / left, std::ios::binary) << "0123456789";
    std::ofstream(old_folder / running, std::ios::binary) << "01";

    // The new folder was never created here, so the move must create it. It returns the new paths
    // of only the spools it moved.
    const auto moved = move_raw_spools(old_folder.string(), new_folder.string());
    EXPECT_EQ(moved, std::vector<std::string>{(new_folder / left).string()});
    std::ifstream in(new_folder / left, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0123456789") << "every byte moved";
    EXPECT_FALSE(fs::exists(old_folder / left));
    EXPECT_TRUE(fs::exists(old_folder / running)) << "a running acquisition's spool is left to it";
    // In its new place, the moved spool is still found as interrupted.
    ASSERT_EQ(interrupted_raw_spools(new_folder.string()).size(), 1u);

    // Again, once the other acquisition has ended: the folder left empty goes.
    fs::remove(old_folder / running);
    // With the old folder holding no spools, nothing moves and the empty folder is removed.
    EXPECT_TRUE(move_raw_spools(old_folder.string(), new_folder.string()).empty());
    EXPECT_FALSE(fs::exists(old_folder));
    // A missing old folder gives an empty list.
    EXPECT_TRUE(move_raw_spools((root / "missing").string(), new_folder.string()).empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace brinmar
