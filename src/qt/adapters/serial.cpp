#include "qt/adapters/serial.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QString>

#include "instrument/failure.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace brinmar {

namespace {

#ifndef _WIN32
// Windows opens a COM port with no sharing, which already refuses a second
// open. On Unix Qt's exclusive mode (TIOCEXCL) does not stop root, and its
// lock file is named after the path, so another name of the same device (a
// /dev/serial/by-id link) gets through and, before anything fails, sets the
// holder's line to its own speed. So the device itself is locked first, on a
// descriptor of our own: the lock belongs to that open file description,
// refuses every other opener in this process or another, and goes away with
// the descriptor. Returns the descriptor, or -1 with errno set when the
// device is missing, may not be opened or is taken.
int claim_device(serial_devices& devices, const std::string& device) {
    const int claim = devices.open_device(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (claim < 0) return -1;
    if (::flock(claim, LOCK_EX | LOCK_NB) == 0) return claim;
    const int error = errno;
    ::close(claim);
    errno = error;
    return -1;
}
#endif

}  // namespace

int serial_devices::open_device(const std::string& device, int flags) {
#ifdef _WIN32
    (void)device;
    (void)flags;
    errno = ENOSYS;
    return -1;
#else
    return ::open(device.c_str(), flags);
#endif
}

device_permissions serial_devices::permissions(const std::string& device) { return permissions_of(device); }

std::vector<port_holder> serial_devices::holders(const std::string& device) { return processes_holding(device); }

std::vector<serial_port_info> serial_devices::ports() { return available_serial_ports(); }

Serial::Serial(std::unique_ptr<serial_devices> devices) : devices_(std::move(devices)) {}

Serial::~Serial() { release(); }

void Serial::set_baud(std::int32_t rate) { baud_rate = rate; }

void Serial::open(const serial_port_name& port) {
    close();
    gone_ = false;
    pending_.clear();
    pending_start_ = 0;

#ifndef _WIN32
    claim_ = claim_device(*devices_, port.device());
    if (claim_ < 0) {
        open_refusal refusal;
        refusal.error = errno;
        refuse(port, std::move(refusal));
    }
    if (!::isatty(claim_)) {
        open_refusal refusal;
        refusal.is_serial_line = false;
        refuse(port, std::move(refusal));
    }
#endif
    port_ = std::make_unique<QSerialPort>(QString::fromStdString(port.device()));
    port_->setBaudRate(baud_rate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);

    // Settings given while closed are only stored; open() applies them all
    // and fails if the device takes any of them badly (a speed of 0, say).
    if (!port_->open(QIODevice::ReadWrite)) {
        open_refusal refusal;
        switch (port_->error()) {
            // Our own lock is held, so the refusal is another program's: Qt's
            // lock file, or the exclusive mode of a program that locks no
            // other way.
            case QSerialPort::PermissionError: refusal.error = EBUSY; break;
            case QSerialPort::DeviceNotFoundError: refusal.error = ENOENT; break;
            case QSerialPort::UnsupportedOperationError: refusal.error = 0; break;
            default:
                refusal.error = -1;
                refusal.system_text = port_->errorString().toStdString();
                break;
        }
        release();
        refuse(port, std::move(refusal));
    }
    open_port = port;
}

void Serial::refuse(const serial_port_name& port, open_refusal refusal) {
    release();
    const std::string device = port.device();
    refusal.baud_rate = baud_rate;
#ifndef _WIN32
    refusal.own_pid = static_cast<long>(::getpid());
#endif
    switch (refusal.error) {
        case EACCES:
        case EPERM: refusal.permissions = devices_->permissions(device); break;
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        case EWOULDBLOCK:
#endif
            refusal.holders = devices_->holders(device);
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            for (const serial_port_info& info : devices_->ports())
                refusal.ports.push_back(info.description.empty() ? info.device
                                                                 : info.device + " (" + info.description + ")");
            break;
        case 0:
        case -1: break;
        default: refusal.system_text = std::strerror(refusal.error); break;
    }
    throw failure(open_failure_text(port, refusal));
}

void Serial::close() {
    if (port_) {
        port_->close();
        if (port_->isOpen()) throw failure("Could not close comm port");
    }
    release();
    pending_.clear();
    pending_start_ = 0;
    open_port = {};
}

void Serial::release() {
    if (port_ && port_->isOpen()) port_->close();
    port_.reset();
#ifndef _WIN32
    if (claim_ >= 0) ::close(claim_);
    claim_ = -1;
#endif
}

std::size_t Serial::read(std::uint8_t* buffer, std::size_t count) {
    if (count == 0) return 0;

    if (port_ && port_->isOpen() && !gone_) {
        // A zero wait polls the descriptor and moves what the kernel holds
        // into Qt's buffer, so no event loop has to run for bytes to arrive.
        port_->clearError();
        port_->waitForReadyRead(0);
        const qint64 available = port_->bytesAvailable();
        if (available > 0) {
            if (pending_start_ > 0) {
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_));
                pending_start_ = 0;
            }
            const std::size_t held = pending_.size();
            pending_.resize(held + static_cast<std::size_t>(available));
            const qint64 got = port_->read(reinterpret_cast<char*>(pending_.data() + held), available);
            pending_.resize(held + static_cast<std::size_t>(std::max<qint64>(got, 0)));
        } else if (pending_start_ == pending_.size() && hung_up()) {
            gone_ = true;
            // A hung-up line stays readable forever; with an event loop
            // running, Qt's notifier would keep firing on it until the port
            // is closed. Letting the device go also lets a re-plugged adapter
            // be opened.
            release();
        }
    }

    const std::size_t taken = std::min(count, pending_.size() - pending_start_);
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_), taken, buffer);
    pending_start_ += taken;
    return taken;
}

bool Serial::gone() const { return gone_; }

// Qt 6.4 sets ResourceError from whatever errno a read that found nothing
// left behind (EAGAIN included), so on a busy machine a live pseudo-terminal
// that polled readable a moment early looked unplugged. The descriptor is
// asked instead: a hung-up line reports POLLHUP until it is closed.
bool Serial::hung_up() const {
#ifdef _WIN32
    return port_->error() == QSerialPort::ResourceError;
#else
    pollfd probe{static_cast<int>(port_->handle()), POLLIN, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#endif
}

std::vector<serial_port_info> available_serial_ports() {
    std::vector<serial_port_info> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    return ports;
}

}  // namespace brinmar
