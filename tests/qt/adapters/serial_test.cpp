// SPDX-License-Identifier: GPL-3.0-or-later
// The real serial link on real pseudo-terminals: the test holds the master
// side (the meter's end of the cable) and Serial opens the slave.

#include "qt/adapters/serial.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "instrument/failure.h"
#include "instrument/hyp_reader.h"
#include "pseudo_terminal.h"

namespace brinmar {

// gtest finds this overload in the type's namespace and uses it to print a serial_port_name in
// failure messages: a port given by number prints as COM followed by the number, one given by path
// prints the path.
void PrintTo(const serial_port_name& port, std::ostream* out) {
    *out << (port.path.empty() ? "COM" + std::to_string(port.number) : port.path);
}

namespace {

using namespace std::chrono_literals;
using testing::pseudo_terminal;
using testing::within_two_seconds;

// Collects bytes from the link in reads of at most chunk bytes until at least want bytes have
// arrived, for as long as within_two_seconds keeps calling the predicate. The result can be longer
// than want if the last read overshoots, or shorter if time runs out. When largest_read is given
// it keeps the biggest single read. For example, want 512 with chunk 7 needs at least 74 reads.
std::vector<std::uint8_t> read_up_to(Serial& link, std::size_t want, std::size_t chunk,
                                     std::size_t* largest_read = nullptr) {
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> buffer(chunk);
    within_two_seconds([&] {
        const std::size_t n = link.read(buffer.data(), chunk);
        if (largest_read && n > *largest_read) *largest_read = n;
        // Only the n bytes this read filled are appended; the rest of buffer still holds bytes
        // from earlier reads.
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        return got.size() >= want;
    });
    return got;
}

// The failure text of an open, or nothing when it opened.
std::optional<std::string> open_failure(Serial& link, const serial_port_name& port) {
    // Only a brinmar failure thrown by open becomes text; any other exception type passes through
    // to the test.
    try {
        link.open(port);
        return std::nullopt;
    } catch (const failure& f) {
        return f.what();
    }
}

// Reads of 7 bytes force the 512 bytes to come out over many calls, so bytes split across read
// boundaries are checked too.
TEST(SerialRead, BytesFromTheLineArriveUnchangedAndInPieces) {
    pseudo_terminal pty;
    Serial link;
    link.set_baud(115200);
    link.open(pty.port());
    // open_port records the port that was actually opened.
    EXPECT_EQ(link.open_port, pty.port());

    // Every byte value twice: carriage return, XON/XOFF, interrupt and end of
    // file characters and 0xFF would be changed or eaten by a cooked line.
    std::vector<std::uint8_t> sent;
    for (int round = 0; round < 2; ++round)
        for (int value = 0; value < 256; ++value) sent.push_back(static_cast<std::uint8_t>(value));
    pty.send(sent);

    std::size_t largest_read = 0;
    EXPECT_EQ(read_up_to(link, sent.size(), 7, &largest_read), sent);
    // No single read returns more than the 7 bytes asked for.
    EXPECT_LE(largest_read, 7u);
    EXPECT_FALSE(link.gone());
}

// With nothing on the line, read returns 0 without waiting, and an empty line is not taken as a
// hang-up.
TEST(SerialRead, NothingArrivedGivesZero) {
    pseudo_terminal pty;
    Serial link;
    link.set_baud(9600);
    link.open(pty.port());
    std::uint8_t buffer[64];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(link.gone());
}

// A default Serial behaves as closed: read gives 0, close does not throw, and open_port stays a
// default-constructed serial_port_name.
TEST(SerialRead, NeverOpenedLinkReadsNothingAndClosesQuietly) {
    Serial link;
    std::uint8_t buffer[64];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(link.gone());
    EXPECT_NO_THROW(link.close());
    EXPECT_EQ(link.open_port, serial_port_name{});
}

// Each case first sets up the line with 7 data bits, parity, two stop bits, hardware and software
// flow control at 1200 baud. The checks can then only pass if open overwrote those settings rather
// than inheriting them.
TEST(SerialLineSettings, SpeedAnd8N1WithoutFlowControlReplaceWhatTheLineHad) {
    const struct {
        std::int32_t baud;
        speed_t expected;
    } cases[] = {{9600, B9600}, {57600, B57600}, {115200, B115200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        pseudo_terminal pty;
        termios messy = pty.line_settings();
        // CSIZE is a multi-bit field, so it is cleared before CS7 is or-ed in.
        messy.c_cflag = (messy.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        messy.c_iflag |= IXON | IXOFF;
        ::cfsetispeed(&messy, B1200);
        ::cfsetospeed(&messy, B1200);
        pty.set_line_settings(messy);

        Serial link;
        link.set_baud(c.baud);
        link.open(pty.port());
        // The settings are read back through the pseudo-terminal rather than through Serial, so
        // they are what the line really carries.
        const termios t = pty.line_settings();
        EXPECT_EQ(::cfgetispeed(&t), c.expected);
        EXPECT_EQ(::cfgetospeed(&t), c.expected);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & PARENB, 0u);
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    }
}

// A missing port's text ends with the ports of the machine the test runs on.
bool names_the_ports_there_are(const std::string& text) {
    // The real machine's ports vary, so only the shape of the ending is checked: either the
    // no-ports sentence, or a list that starts with a /dev/ path and ends with a period.
    return text.ends_with("This computer reports no serial ports: is the adapter plugged in?") ||
           (text.find("The ports this computer has: /dev/") != std::string::npos && text.ends_with("."));
}

TEST(SerialOpenFailure, MissingOrUnusableDevicesAreRefusedAndLeaveTheLinkClosed) {
    // The first two cases expect a missing-port text that continues with a machine-dependent port
    // list; the third expects the whole text exactly. COM250 is expected to be reported as
    // /dev/ttyS249.
    const struct {
        const char* name;
        serial_port_name port;
        const char* text;  // the whole text, or its beginning for a missing port
        bool missing;
    } cases[] = {
        {"COM number with no device", serial_port_name::from_number(250),
         "Could Not Open COM250\nThere is no such port (/dev/ttyS249).  ", true},
        {"missing path", serial_port_name::from_path("/dev/does-not-exist"),
         "Could Not Open /dev/does-not-exist\nThere is no such port.  ", true},
        {"not a serial device", serial_port_name::from_path("/dev/null"),
         "Could Not Open /dev/null\n/dev/null is not a serial port.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serial link;
        link.set_baud(9600);
        // value_or turns an unexpected successful open into a mismatching text, so it does not end
        // in bad_optional_access.
        const std::string text = open_failure(link, c.port).value_or("(opened)");
        if (c.missing) {
            // rfind with position 0 equals 0 only when text starts with c.text, which checks the
            // fixed prefix.
            EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
            EXPECT_TRUE(names_the_ports_there_are(text)) << text;
        } else {
            EXPECT_EQ(text, c.text);
        }
        // A refused open leaves the link closed: open_port stays empty and reads give 0.
        EXPECT_EQ(link.open_port, serial_port_name{});
        std::uint8_t buffer[8];
        EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    }
}

// A baud of 0 or a negative baud is refused at open, and the message names the slave device path.
TEST(SerialOpenFailure, SpeedThePortCannotTakeIsRefused) {
    for (const std::int32_t baud : {0, -9600}) {
        SCOPED_TRACE(baud);
        pseudo_terminal pty;
        Serial link;
        link.set_baud(baud);
        EXPECT_EQ(open_failure(link, pty.port()), "Could Not Open " + pty.slave_path() +
                                                      "\nThe port does not take the speed of " + std::to_string(baud) +
                                                      " bits per second that the device file gives.");
        EXPECT_EQ(link.open_port, serial_port_name{});
    }
}

// Another process tries the port; its verdict comes back through a pipe.
std::optional<std::string> open_failure_in_child_process(const serial_port_name& port) {
    // Forks; the child opens the port in its own Serial and writes either "refused:" followed by
    // the failure text, or "opened", into the pipe. The parent reads until end of file and turns
    // that verdict back into the same optional that open_failure gives. The child's alarm(5) uses
    // SIGALRM's default action to end a child that hangs, which shows up here as an empty verdict.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot create a pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::alarm(5);
        ::close(pipe_ends[0]);
        Serial link;
        link.set_baud(9600);
        const auto text = open_failure(link, port);
        const std::string verdict = text ? "refused:" + *text : "opened";
        // _exit skips exit handlers and static destructors inherited from the test process, so the
        // child ends right after reporting.
        const bool written = ::write(pipe_ends[1], verdict.data(), verdict.size()) == static_cast<ssize_t>(verdict.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    // The parent closed its own write end just above, so this read loop sees end of file once the
    // child exits; without that close it would never end.
    std::string verdict;
    char piece[256];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], piece, sizeof piece)) > 0) verdict.append(piece, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // substr(8) removes the eight characters of "refused:".
    if (verdict.rfind("refused:", 0) == 0) return verdict.substr(8);
    if (verdict == "opened") return std::nullopt;
    // Reached when the child wrote nothing usable, for example because the alarm ended it or its
    // write fell short.
    throw std::runtime_error("the child process gave no verdict");
}

// While a holder in this process has the port, a second open is tried three ways: the same path, a
// symlink to the device, and a child process. Each must be refused without disturbing the holder.
TEST(SerialExclusive, SecondOpenOfAnOpenPortIsRefused) {
    const struct {
        const char* name;
        // Tries the pseudo-terminal a second time; the failure text, if refused.
        std::function<std::optional<std::string>(const pseudo_terminal&, const std::string& alias)> attempt;
        bool through_alias;
        bool in_another_process;
    } cases[] = {
        {"same path, same process",
         [](const pseudo_terminal& pty, const std::string&) {
             Serial second;
             second.set_baud(9600);
             auto text = open_failure(second, pty.port());
             EXPECT_EQ(second.open_port, serial_port_name{});
             return text;
         },
         false, false},
        {"another name of the same device",
         [](const pseudo_terminal&, const std::string& alias) {
             Serial second;
             second.set_baud(9600);
             auto text = open_failure(second, serial_port_name::from_path(alias));
             EXPECT_EQ(second.open_port, serial_port_name{});
             return text;
         },
         true, false},
        {"another process",
         [](const pseudo_terminal& pty, const std::string&) { return open_failure_in_child_process(pty.port()); },
         false, true},
    };

    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // string literal.
    char dir_template[] = "/tmp/brinmar-serial-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::filesystem::path dir = dir_template;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pseudo_terminal pty;
        const std::string alias = (dir / "meter").string();
        // create_symlink fails if the path exists, and the same alias path is reused for every
        // case, so any earlier link is removed first.
        std::filesystem::remove(alias);
        std::filesystem::create_symlink(pty.slave_path(), alias);

        // Opened before the holder claims the port, to see the bytes waiting
        // for it.
        const int observer = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(observer, 0);
        // Asks the kernel, through TIOCINQ, how many unread bytes wait on the slave's input. The
        // observer is non-blocking and never reads, so it only counts.
        const auto waiting_bytes = [observer] {
            int n = 0;
            ::ioctl(observer, TIOCINQ, &n);
            return n;
        };

        Serial holder;
        holder.set_baud(9600);
        holder.open(pty.port());
        pty.send({0x42, 0x43});
        // The holder has not read yet, so both bytes must be queued before the second open is
        // tried.
        EXPECT_TRUE(within_two_seconds([&] { return waiting_bytes() == 2; }));

        // The holder is this test's process: the open in another process
        // names it, one in this process knows it is its own.
        const std::string expected =
            "Could Not Open " + (c.through_alias ? alias : pty.slave_path()) + "\n" +
            (c.in_another_process ? "The port is in use by serial_tests (process " + std::to_string(::getpid()) +
                                        ").  Close it there, then start again."
                                  : "This program already has the port open.");
        // The attempt runs twice; if the first refusal had released the holder's claim, the second
        // attempt would open instead of matching the expected text.
        EXPECT_EQ(c.attempt(pty, alias), expected);
        // The refused open neither undid the holder's claim nor touched its
        // line: the waiting bytes are still there for it.
        EXPECT_EQ(c.attempt(pty, alias), expected);
        // The holder still gets both bytes, so the refused opens did not flush its input.
        EXPECT_EQ(read_up_to(holder, 2, 64), (std::vector<std::uint8_t>{0x42, 0x43}));
        ::close(observer);
    }
    // remove_all deletes the symlink itself, not the pseudo-terminal it points to.
    std::filesystem::remove_all(dir);
}

// Releasing the port by close or by destruction must both let a fresh Serial open the same
// pseudo-terminal.
TEST(SerialExclusive, ClosingOrDestroyingReleasesThePort) {
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<Serial>&)> let_go;
    } cases[] = {
        {"close", [](std::unique_ptr<Serial>& link) { link->close(); }},
        {"destruction", [](std::unique_ptr<Serial>& link) { link.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pseudo_terminal pty;
        auto first = std::make_unique<Serial>();
        first->set_baud(9600);
        first->open(pty.port());
        c.let_go(first);
        // reset leaves the pointer null, so the checks on a closed-but-alive link run only in the
        // close case.
        if (first) {
            EXPECT_EQ(first->open_port, serial_port_name{});
            std::uint8_t buffer[8];
            EXPECT_EQ(first->read(buffer, sizeof buffer), 0u);
            EXPECT_NO_THROW(first->close());
        }

        Serial second;
        second.set_baud(9600);
        // The second open succeeding is what shows that the port was released.
        EXPECT_EQ(open_failure(second, pty.port()), std::nullopt);
        EXPECT_EQ(second.open_port, pty.port());
    }
}

TEST(SerialHangUp, OtherEndGoingAwayMakesTheLinkGone) {
    const struct {
        const char* name;
        bool run_event_loop;  // as in the program, where Qt's notifier reads first
    } cases[] = {{"polled only", false}, {"event loop running", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pseudo_terminal pty;
        Serial link;
        link.set_baud(115200);
        link.open(pty.port());
        pty.send({1, 2, 3});
        // Reading the first three bytes proves the link is working and leaves its input empty
        // before the hang-up.
        ASSERT_EQ(read_up_to(link, 3, 64), (std::vector<std::uint8_t>{1, 2, 3}));

        pty.hang_up();
        std::uint8_t buffer[64];
        std::size_t bytes_after_hang_up = 0;
        // The predicate keeps reading while it waits for gone. Any bytes it gets are added up, so
        // no bytes may appear after the hang-up.
        EXPECT_TRUE(within_two_seconds(
            [&] {
                bytes_after_hang_up += link.read(buffer, sizeof buffer);
                return link.gone();
            },
            c.run_event_loop));
        EXPECT_EQ(bytes_after_hang_up, 0u);
        // After a hang-up, gone stays true and reads stay at 0 on later calls, including after
        // further events have been processed.
        for (int i = 0; i < 3; ++i) {
            if (c.run_event_loop) QCoreApplication::processEvents();
            EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
        }
        EXPECT_TRUE(link.gone());
        // A gone link still reports its port until close clears it.
        EXPECT_EQ(link.open_port, pty.port());
        EXPECT_NO_THROW(link.close());
        EXPECT_EQ(link.open_port, serial_port_name{});
    }
}

// 300 bytes in the pattern i*7 mod 256 make a loss or reordering visible. Five are read first so
// the link is known to be receiving before the hang-up.
TEST(SerialHangUp, BytesThatArrivedBeforeAHangUpAreAllHandedOutFirst) {
    pseudo_terminal pty;
    Serial link;
    link.set_baud(115200);
    link.open(pty.port());
    std::vector<std::uint8_t> sent(300);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
    pty.send(sent);
    std::vector<std::uint8_t> received = read_up_to(link, 5, 5);
    ASSERT_EQ(received.size(), 5u);

    // Small reads, as the program makes at most a few per tick; the rest of
    // what arrived waits in the link.
    pty.hang_up();
    std::uint8_t buffer[16];
    EXPECT_TRUE(within_two_seconds(
        [&] {
            const std::size_t got = link.read(buffer, sizeof buffer);
            received.insert(received.end(), buffer, buffer + got);
            if (link.gone()) {
                // gone may turn true only after all 300 bytes have been handed out.
                EXPECT_EQ(received.size(), sent.size()) << "gone only once everything was read";
            }
            return link.gone();
        },
        false));
    EXPECT_EQ(received, sent);
}

// The system as a user meets it: an open that fails with a chosen error,
// and the facts the system gives about the device.
class refusing_devices : public serial_devices {
public:
    // The errno value that open_device leaves behind.
    int error = 0;
    device_permissions facts;
    std::vector<port_holder> holding;
    std::vector<serial_port_info> listed;

    // Every open fails with -1 and sets errno to error, so a Serial built on this object always
    // takes the failure path that explains the system's reason.
    int open_device(const std::string&, int) override {
        errno = error;
        return -1;
    }
    // permissions, holders and ports return the canned facts whatever path they are asked about.
    device_permissions permissions(const std::string&) override { return facts; }
    std::vector<port_holder> holders(const std::string&) override { return holding; }
    std::vector<serial_port_info> ports() override { return listed; }
};

// CI runs as root, which no permission stops and which rarely meets a busy
// port: the errors are injected through the link factory, and the reader's
// start gives the text the acquisition shows in its "Comm Error" box.
TEST(SerialOpenFailure, TheSystemsReasonIsGivenInWordsAUserCanActOn) {
    // Fields in order: owner, group, mode, then two flags. In the cases, setting the first flag to
    // true selects the "added to the group after you logged in" wording.
    const device_permissions dialout_port{"root", "dialout", 0660, false, false};
    const struct {
        const char* name;
        int error;
        device_permissions facts;
        std::vector<port_holder> holders;
        std::vector<serial_port_info> ports;
        const char* reason;
    } cases[] = {
        {"permission denied: not in the port's group", EACCES, dialout_port, {}, {},
         "Permission denied: you are not in the dialout group: sudo usermod -aG dialout $USER, then log in again."},
        {"permission denied: a distribution's own group", EACCES, {"root", "uucp", 0660, false, false}, {}, {},
         "Permission denied: you are not in the uucp group: sudo usermod -aG uucp $USER, then log in again."},
        {"permission denied: added to the group, not logged in again", EACCES, {"root", "dialout", 0660, true, false},
         {}, {}, "Permission denied: you were added to the dialout group after you logged in: log out and in again."},
        {"permission denied: only the owner may", EACCES, {"root", "tty", 0600, false, false}, {}, {},
         "Permission denied: only its owner, root, may open /dev/ttyUSB0 (its permissions are rw-------)."},
        {"permission denied: nothing known of the device", EACCES, {}, {}, {},
         "Permission denied: you are not in the dialout group: sudo usermod -aG dialout $USER, then log in again."},
        {"busy: another program, by name", EBUSY, {}, {{1234, "minicom"}}, {},
         "The port is in use by minicom (process 1234).  Close it there, then start again."},
        {"busy: two programs", EWOULDBLOCK, {}, {{1234, "minicom"}, {99, "screen"}}, {},
         "The port is in use by minicom (process 1234), screen (process 99).  Close it there, then start again."},
        {"busy: nobody the system can name", EBUSY, {}, {}, {}, "The port is in use by another program."},
        {"missing: the ports there are", ENOENT, {}, {}, {{"/dev/ttyS0", ""}, {"/dev/ttyUSB1", "FT232R USB UART"}},
         "There is no such port.  The ports this computer has: /dev/ttyS0, /dev/ttyUSB1 (FT232R USB UART)."},
        {"missing: no ports at all", ENODEV, {}, {}, {},
         "There is no such port.  This computer reports no serial ports: is the adapter plugged in?"},
    };
    // The table also shows these rules: EWOULDBLOCK reads like EBUSY, and ENODEV like ENOENT. A
    // mode of 0600 names the owner and spells out the permissions. Empty permission facts fall
    // back to naming the dialout group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh reader whose link factory builds a Serial on a refusing_devices
        // filled from that case. The lambda captures c by reference, which is valid because the
        // reader ends with the loop iteration.
        hyp_reader reader([&c] {
            auto devices = std::make_unique<refusing_devices>();
            devices->error = c.error;
            devices->facts = c.facts;
            devices->holding = c.holders;
            devices->listed = c.ports;
            return std::make_unique<Serial>(std::move(devices));
        });
        reader.load_devfile(BRINMAR_EXAMPLES_DIR "/hyp_example.dev");
        reader.set_port(serial_port_name::from_path("/dev/ttyUSB0"));
        try {
            reader.start();
            // Reaching this line means start did not throw.
            ADD_FAILURE() << "opened";
        } catch (const failure& f) {
            EXPECT_EQ(std::string(f.what()), std::string("Could Not Open /dev/ttyUSB0\n") + c.reason);
        }
    }
}

// The facts come from the system itself: a pseudo-terminal's owner, group
// and mode as stat gives them, and this process among its holders.
TEST(SerialOpenFailure, TheSystemTellsWhoMayOpenAndWhoHolds) {
    pseudo_terminal pty;
    struct ::stat st {};
    ASSERT_EQ(::stat(pty.slave_path().c_str(), &st), 0);
    const device_permissions p = permissions_of(pty.slave_path());
    // Only the permission bits (0777) of st_mode are compared.
    EXPECT_EQ(p.mode, st.st_mode & 0777u);
    EXPECT_FALSE(p.owner.empty());
    EXPECT_FALSE(p.group.empty());

    // The pseudo-terminal has its master open, but no process has opened the slave yet.
    EXPECT_TRUE(processes_holding(pty.slave_path()).empty()) << "nobody has the slave open yet";
    Serial holder;
    holder.set_baud(9600);
    holder.open(pty.port());
    const auto holders = processes_holding(pty.slave_path());
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, static_cast<long>(::getpid()));
    // The holder is named by the test binary's program name, serial_tests.
    EXPECT_EQ(holders[0].program, "serial_tests");
}

TEST(SerialPorts, ListedPortsNameADevice) {
    // Every port the system lists must have a device path; the description is printed only if the
    // check fails.
    for (const auto& port : available_serial_ports()) EXPECT_FALSE(port.device.empty()) << port.description;
}

}  // namespace
}  // namespace brinmar

// Qt's serial port attaches a socket notifier to the open port, which wants an
// application object; no event loop is run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed gtest's own flags from argv before the application object
    // sees it, and app lives for the whole run.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
