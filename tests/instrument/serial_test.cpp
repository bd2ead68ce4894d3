// The real serial link on real pseudo-terminals: the test holds the master
// side (the meter's end of the cable) and Serial opens the slave.

#include "instrument/serial.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
#include "pseudo_terminal.h"

namespace brinmar {

void PrintTo(const serial_port_name& port, std::ostream* out) {
    *out << (port.path.empty() ? "COM" + std::to_string(port.number) : port.path);
}

namespace {

using namespace std::chrono_literals;
using testing::pseudo_terminal;
using testing::within_two_seconds;

std::vector<std::uint8_t> read_up_to(Serial& link, std::size_t want, std::size_t chunk,
                                     std::size_t* largest_read = nullptr) {
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> buffer(chunk);
    within_two_seconds([&] {
        const std::size_t n = link.read(buffer.data(), chunk);
        if (largest_read && n > *largest_read) *largest_read = n;
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        return got.size() >= want;
    });
    return got;
}

// The failure text of an open, or nothing when it opened.
std::optional<std::string> open_failure(Serial& link, const serial_port_name& port) {
    try {
        link.open(port);
        return std::nullopt;
    } catch (const failure& f) {
        return f.what();
    }
}

TEST(SerialRead, BytesFromTheLineArriveUnchangedAndInPieces) {
    pseudo_terminal pty;
    Serial link;
    link.set_baud(115200);
    link.open(pty.port());
    EXPECT_EQ(link.open_port, pty.port());

    // Every byte value twice: carriage return, XON/XOFF, interrupt and end of
    // file characters and 0xFF would be changed or eaten by a cooked line.
    std::vector<std::uint8_t> sent;
    for (int round = 0; round < 2; ++round)
        for (int value = 0; value < 256; ++value) sent.push_back(static_cast<std::uint8_t>(value));
    pty.send(sent);

    std::size_t largest_read = 0;
    EXPECT_EQ(read_up_to(link, sent.size(), 7, &largest_read), sent);
    EXPECT_LE(largest_read, 7u);
    EXPECT_FALSE(link.gone());
}

TEST(SerialRead, NothingArrivedGivesZero) {
    pseudo_terminal pty;
    Serial link;
    link.set_baud(9600);
    link.open(pty.port());
    std::uint8_t buffer[64];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(link.gone());
}

TEST(SerialRead, NeverOpenedLinkReadsNothingAndClosesQuietly) {
    Serial link;
    std::uint8_t buffer[64];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(link.gone());
    EXPECT_NO_THROW(link.close());
    EXPECT_EQ(link.open_port, serial_port_name{});
}

TEST(SerialLineSettings, SpeedAnd8N1WithoutFlowControlReplaceWhatTheLineHad) {
    const struct {
        std::int32_t baud;
        speed_t expected;
    } cases[] = {{9600, B9600}, {57600, B57600}, {115200, B115200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        pseudo_terminal pty;
        termios messy = pty.line_settings();
        messy.c_cflag = (messy.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        messy.c_iflag |= IXON | IXOFF;
        ::cfsetispeed(&messy, B1200);
        ::cfsetospeed(&messy, B1200);
        pty.set_line_settings(messy);

        Serial link;
        link.set_baud(c.baud);
        link.open(pty.port());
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

TEST(SerialOpenFailure, MissingOrUnusableDevicesAreRefusedAndLeaveTheLinkClosed) {
    const struct {
        const char* name;
        serial_port_name port;
        const char* text;
    } cases[] = {
        {"COM number with no device", serial_port_name::from_number(250), "Could Not Open COM250"},
        {"missing path", serial_port_name::from_path("/dev/does-not-exist"), "Could Not Open /dev/does-not-exist"},
        {"not a serial device", serial_port_name::from_path("/dev/null"), "Could Not Open /dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serial link;
        link.set_baud(9600);
        EXPECT_EQ(open_failure(link, c.port), c.text);
        EXPECT_EQ(link.open_port, serial_port_name{});
        std::uint8_t buffer[8];
        EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
    }
}

TEST(SerialOpenFailure, SpeedThePortCannotTakeIsRefused) {
    for (const std::int32_t baud : {0, -9600}) {
        SCOPED_TRACE(baud);
        pseudo_terminal pty;
        Serial link;
        link.set_baud(baud);
        EXPECT_EQ(open_failure(link, pty.port()), "Could Not Open " + pty.slave_path());
        EXPECT_EQ(link.open_port, serial_port_name{});
    }
}

// Another process tries the port; its verdict comes back through a pipe.
std::optional<std::string> open_failure_in_child_process(const serial_port_name& port) {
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
        const bool written = ::write(pipe_ends[1], verdict.data(), verdict.size()) == static_cast<ssize_t>(verdict.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string verdict;
    char piece[256];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], piece, sizeof piece)) > 0) verdict.append(piece, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (verdict.rfind("refused:", 0) == 0) return verdict.substr(8);
    if (verdict == "opened") return std::nullopt;
    throw std::runtime_error("the child process gave no verdict");
}

TEST(SerialExclusive, SecondOpenOfAnOpenPortIsRefused) {
    const struct {
        const char* name;
        // Tries the pseudo-terminal a second time; the failure text, if refused.
        std::function<std::optional<std::string>(const pseudo_terminal&, const std::string& alias)> attempt;
        bool through_alias;
    } cases[] = {
        {"same path, same process",
         [](const pseudo_terminal& pty, const std::string&) {
             Serial second;
             second.set_baud(9600);
             auto text = open_failure(second, pty.port());
             EXPECT_EQ(second.open_port, serial_port_name{});
             return text;
         },
         false},
        {"another name of the same device",
         [](const pseudo_terminal&, const std::string& alias) {
             Serial second;
             second.set_baud(9600);
             auto text = open_failure(second, serial_port_name::from_path(alias));
             EXPECT_EQ(second.open_port, serial_port_name{});
             return text;
         },
         true},
        {"another process",
         [](const pseudo_terminal& pty, const std::string&) { return open_failure_in_child_process(pty.port()); },
         false},
    };

    char dir_template[] = "/tmp/brinmar-serial-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::filesystem::path dir = dir_template;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pseudo_terminal pty;
        const std::string alias = (dir / "meter").string();
        std::filesystem::remove(alias);
        std::filesystem::create_symlink(pty.slave_path(), alias);

        // Opened before the holder claims the port, to see the bytes waiting
        // for it.
        const int observer = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(observer, 0);
        const auto waiting_bytes = [observer] {
            int n = 0;
            ::ioctl(observer, TIOCINQ, &n);
            return n;
        };

        Serial holder;
        holder.set_baud(9600);
        holder.open(pty.port());
        pty.send({0x42, 0x43});
        EXPECT_TRUE(within_two_seconds([&] { return waiting_bytes() == 2; }));

        const std::string expected = "Could Not Open " + (c.through_alias ? alias : pty.slave_path());
        EXPECT_EQ(c.attempt(pty, alias), expected);
        // The refused open neither undid the holder's claim nor touched its
        // line: the waiting bytes are still there for it.
        EXPECT_EQ(c.attempt(pty, alias), expected);
        EXPECT_EQ(read_up_to(holder, 2, 64), (std::vector<std::uint8_t>{0x42, 0x43}));
        ::close(observer);
    }
    std::filesystem::remove_all(dir);
}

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
        if (first) {
            EXPECT_EQ(first->open_port, serial_port_name{});
            std::uint8_t buffer[8];
            EXPECT_EQ(first->read(buffer, sizeof buffer), 0u);
            EXPECT_NO_THROW(first->close());
        }

        Serial second;
        second.set_baud(9600);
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
        ASSERT_EQ(read_up_to(link, 3, 64), (std::vector<std::uint8_t>{1, 2, 3}));

        pty.hang_up();
        std::uint8_t buffer[64];
        std::size_t bytes_after_hang_up = 0;
        EXPECT_TRUE(within_two_seconds(
            [&] {
                bytes_after_hang_up += link.read(buffer, sizeof buffer);
                return link.gone();
            },
            c.run_event_loop));
        EXPECT_EQ(bytes_after_hang_up, 0u);
        for (int i = 0; i < 3; ++i) {
            if (c.run_event_loop) QCoreApplication::processEvents();
            EXPECT_EQ(link.read(buffer, sizeof buffer), 0u);
        }
        EXPECT_TRUE(link.gone());
        EXPECT_EQ(link.open_port, pty.port());
        EXPECT_NO_THROW(link.close());
        EXPECT_EQ(link.open_port, serial_port_name{});
    }
}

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
                EXPECT_EQ(received.size(), sent.size()) << "gone only once everything was read";
            }
            return link.gone();
        },
        false));
    EXPECT_EQ(received, sent);
}

TEST(SerialPorts, ListedPortsNameADevice) {
    for (const auto& port : available_serial_ports()) EXPECT_FALSE(port.device.empty()) << port.description;
}

}  // namespace
}  // namespace brinmar

// Qt's serial port attaches a socket notifier to the open port, which wants an
// application object; no event loop is run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
