/*
 * Exercises byte_log, a growing byte store that keeps its bytes in memory, in a spool file, or
 * only counts them. Each test appends counting patterns so that a byte in the wrong place shows.
 * It then reads them back through size, bytes, comparison with a byte vector and write_to, and
 * drops a front. The file tests put spool files in the temporary directory, named after the
 * process id. They check when the file goes: with the log, on a switch back to memory, not after
 * leave_file, and not even when a forked child holding the log is killed.
 */
#include "instrument/byte_log.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "instrument/failure.h"

namespace brinmar {
namespace {

using bytes = std::vector<std::uint8_t>;

// Bytes first, first + 1, and so on, wrapping from 255 to 0, so counting(3, 7) is {7, 8, 9} and a
// long run repeats every 256 bytes.
bytes counting(std::size_t count, std::uint8_t first = 0) {
    bytes b(count);
    std::iota(b.begin(), b.end(), first);
    return b;
}

bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id keeps test processes run side by side off each other's files. A name with a
// folder in it gives a path under a folder that does not exist.
std::string scratch_file(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("brinmar_byte_log_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Appended in pieces that cross the blocks (2 MB) of the memory log, then a
// front dropped as a release does: in memory and in a spool file alike.
TEST(ByteLog, KeepsAndDropsTheSameInMemoryAndInAFile) {
    // Appended in pieces of 300,001 bytes: sixteen full ones and a last of 199,984, which the min
    // below cuts to what is left.
    const bytes stream = counting(5'000'000, 7);
    const std::string spool = scratch_file("same.raw");
    byte_log memory, file;
    file.keep_in_file(spool);
    for (byte_log* log : {&memory, &file}) {
        SCOPED_TRACE(log == &memory ? "memory" : "file");
        for (std::size_t at = 0; at < stream.size(); at += 300'001)
            log->append(stream.data() + at, std::min<std::size_t>(300'001, stream.size() - at));
        EXPECT_EQ(log->size(), stream.size());
        EXPECT_EQ(log->bytes(4'999'990), bytes(stream.end() - 10, stream.end()));

        // Drops more than the first memory block, so the new front lies inside a later block;
        // offsets after this count from it.
        log->drop_front(2'100'000);
        EXPECT_EQ(log->size(), 2'900'000u);
        EXPECT_EQ(*log, bytes(stream.begin() + 2'100'000, stream.end()));
        std::ostringstream out;
        // Offset 5 from the new front is stream index 2,100,005, and 2,900,000 - 5 bytes follow
        // it.
        log->write_to(out, 5);
        EXPECT_EQ(out.str().size(), 2'899'995u);
        EXPECT_EQ(static_cast<std::uint8_t>(out.str()[0]), stream[2'100'005]);

        // Clear empties the spool too: the file ends up holding only the three bytes appended
        // after it.
        log->clear();
        EXPECT_TRUE(log->empty());
        log->append(stream.data(), 3);
        EXPECT_EQ(*log, counting(3, 7));
    }
    // A dropped front stays in the spool file: it is the capture since Start.
    file.drop_front(1);
    EXPECT_EQ(file_bytes(spool), counting(3, 7));
}

TEST(ByteLog, TheSpoolFileLivesAsLongAsTheLog) {
    const std::string spool = scratch_file("owned.raw");
    {
        byte_log log;
        log.keep_in_file(spool);
        log.append(counting(4).data(), 4);
        EXPECT_EQ(log.file_path(), spool);
        EXPECT_TRUE(std::filesystem::exists(spool));
        // Going back to memory deletes the spool and its bytes rather than moving them in.
        log.keep_in_memory();
        EXPECT_FALSE(std::filesystem::exists(spool));
        EXPECT_TRUE(log.empty());
        // This second spool is removed by the log's destructor at the closing brace.
        log.keep_in_file(spool);
    }
    EXPECT_FALSE(std::filesystem::exists(spool));
}

// A spool left on purpose (the program ends with records nowhere else)
// outlives the log whole, and nothing appended later reaches it.
TEST(ByteLog, ALeftSpoolStaysWithEveryByte) {
    const std::string spool = scratch_file("left.raw");
    {
        byte_log log;
        log.keep_in_file(spool);
        log.append(counting(5).data(), 5);
        // Detaches the file: the log forgets its path, and later appends grow only the count.
        log.leave_file();
        EXPECT_EQ(log.file_path(), "");
        log.append(counting(3, 9).data(), 3);
        EXPECT_TRUE(log.bytes().empty()) << "counted only";
    }
    // Only the five bytes from before leave_file reached the file; the test removes it itself, as
    // the log no longer does.
    EXPECT_EQ(file_bytes(spool), counting(5));
    std::filesystem::remove(spool);

    byte_log in_memory;
    in_memory.append(counting(2).data(), 2);
    in_memory.leave_file();
    EXPECT_EQ(in_memory, counting(2)) << "nothing to leave: the bytes stay";
}

TEST(ByteLog, ASpoolThatCannotBeCreatedSaysWhere) {
    byte_log log;
    const std::string path = scratch_file("missing-folder/x.raw");
    try {
        log.keep_in_file(path);
        FAIL() << "no failure";
    } catch (const failure& f) {
        EXPECT_EQ(std::string(f.what()), "Unable to create the raw spool file " + path + ".");
    }
    // After a refused spool the log still keeps bytes in memory.
    log.append(counting(2).data(), 2);
    EXPECT_EQ(log, counting(2));
}

TEST(ByteLog, CountOnlyKeepsNoBytes) {
    byte_log log;
    // In count-only mode size grows with every append while no bytes are kept.
    log.keep_count_only();
    log.append(counting(100).data(), 100);
    EXPECT_EQ(log.size(), 100u);
    EXPECT_TRUE(log.bytes().empty());
}

// A program killed outright (SIGKILL) runs no destructor and flushes nothing:
// the spool holds every byte appended before the kill all the same.
TEST(ByteLog, ASpoolSurvivesAKill) {
    const std::string spool = scratch_file("killed.raw");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // The child appends 1000-byte chunks, chunk k counting from k, and writes one byte to the pipe
    // after each. After the fifth it pauses, so the kill comes at a known point. A failed pipe
    // write ends the child with _exit, which runs no test-framework teardown in the copy.
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        byte_log log;
        log.keep_in_file(spool);
        for (int chunk = 0;; ++chunk) {
            const bytes b = counting(1000, static_cast<std::uint8_t>(chunk));
            log.append(b.data(), b.size());
            const char appended = 1;
            if (write(pipe_ends[1], &appended, 1) != 1) _exit(1);
            if (chunk == 4) pause();  // waits for the kill
        }
    }
    close(pipe_ends[1]);
    char appended;
    // Five bytes read mean five chunks appended before the kill.
    for (int chunk = 0; chunk < 5; ++chunk) ASSERT_EQ(read(pipe_ends[0], &appended, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_ends[0]);
    // Death by a signal rather than an exit shows no destructor ran.
    ASSERT_TRUE(WIFSIGNALED(status));

    bytes expected;
    for (int chunk = 0; chunk < 5; ++chunk) {
        const bytes b = counting(1000, static_cast<std::uint8_t>(chunk));
        expected.insert(expected.end(), b.begin(), b.end());
    }
    // The spool holds all 5000 bytes, so each append reached the file without a flush at exit.
    EXPECT_EQ(file_bytes(spool), expected);
    std::filesystem::remove(spool);
}

}  // namespace
}  // namespace brinmar
