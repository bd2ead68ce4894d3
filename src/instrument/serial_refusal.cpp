/*
 * Builds the reason a serial port would not open from an open_refusal, choosing the wording by the
 * errno it carries, and outside Windows gathers the system facts the wording needs.
 * processes_holding finds holders through the lock table and then through each process's open
 * descriptors under proc_root. permissions_of reads the device's owner, group and mode, and checks
 * whether the user is in that group both in the group database and in the running process.
 * open_failure_text always starts with the port's own line, then gives the reason on the next
 * line; on Windows the gatherers return empty results, so the generic wording is used.
 */
#include "instrument/serial_refusal.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace brinmar {

namespace {

namespace fs = std::filesystem;

// Renders the low nine mode bits as owner, group and other in ls style: 0660 gives "rw-rw----" and
// 0600 gives "rw-------".
std::string permission_bits(unsigned mode) {
    std::string text;
    for (int shift = 6; shift >= 0; shift -= 3) {
        text += (mode >> shift) & 4 ? 'r' : '-';
        text += (mode >> shift) & 2 ? 'w' : '-';
        text += (mode >> shift) & 1 ? 'x' : '-';
    }
    return text;
}

std::string permission_reason(const std::string& device, const device_permissions& p) {
    // Octal 060 is the group's read and write bits together; the check below needs both.
    constexpr unsigned group_read_write = 060;
    // A group that could not be looked up is shown as dialout.
    const std::string& group = p.group.empty() ? std::string("dialout") : p.group;
    // Without the facts, the advice that fits a serial port as Linux sets it up.
    const bool facts = !p.owner.empty() || p.mode != 0;
    // With facts, group advice is given only when the group may both read and write; mode 0600
    // falls through to the owner-only text.
    if (!facts || (p.mode & group_read_write) == group_read_write) {
        // Listed in the database but missing from the running process means the membership has not
        // yet reached this login.
        if (p.listed_in_group && !p.login_has_group)
            return "Permission denied: you were added to the " + group +
                   " group after you logged in: log out and in again.";
        return "Permission denied: you are not in the " + group + " group: sudo usermod -aG " + group +
               " $USER, then log in again.";
    }
    // No group membership would help here.
    return "Permission denied: only its owner" + (p.owner.empty() ? std::string() : ", " + p.owner + ",") +
           " may open " + device + " (its permissions are " + permission_bits(p.mode) + ").";
}

// Names every holder other than this process as "program (process N)", joined by commas; the
// program's own pid is skipped but noted, so it is mentioned only when no other holder is known.
std::string busy_reason(const open_refusal& r) {
    std::string others;
    bool self = false;
    std::size_t named = 0;
    for (const port_holder& h : r.holders) {
        if (h.pid == r.own_pid) {
            self = true;
            continue;
        }
        // The post-increment puts no comma before the first name and one before each later name.
        others += named++ == 0 ? "" : ", ";
        others += (h.program.empty() ? std::string("a program") : h.program) + " (process " + std::to_string(h.pid) +
                  ")";
    }
    if (named > 0) return "The port is in use by " + others + ".  Close it there, then start again.";
    if (self) return "This program already has the port open.";
    return "The port is in use by another program.";
}

// A numbered port shows its device in brackets, e.g. "(/dev/ttyS2)" for COM3; a path is shown only
// as the user typed it, in the first line.
std::string missing_reason(const serial_port_name& port, const open_refusal& r) {
    std::string text = "There is no such port";
    if (port.path.empty()) text += " (" + port.device() + ")";
    text += ".  ";
    if (r.ports.empty()) return text + "This computer reports no serial ports: is the adapter plugged in?";
    text += "The ports this computer has: ";
    for (std::size_t i = 0; i < r.ports.size(); ++i) text += (i == 0 ? "" : ", ") + r.ports[i];
    return text + ".";
}

}  // namespace

// Every case returns, so no errno falls out of the switch.
std::string open_failure_text(const serial_port_name& port, const open_refusal& r) {
    const std::string first = port.open_failure_text() + "\n";
    switch (r.error) {
        case EACCES:
        case EPERM: return first + permission_reason(port.device(), r.permissions);
        // The #if adds EWOULDBLOCK as a busy case only where it differs from EBUSY, since equal
        // values would make a duplicate case label.
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        case EWOULDBLOCK:
#endif
            return first + busy_reason(r);
        case ENOENT:
        case ENODEV:
        case ENXIO: return first + missing_reason(port, r);
        case ENOTTY: return first + port.device() + " is not a serial port.";
        // Error 0 means the open itself worked: the device is either not a terminal or refused the
        // speed.
        case 0:
            if (!r.is_serial_line) return first + port.device() + " is not a serial port.";
            return first + "The port does not take the speed of " + std::to_string(r.baud_rate) +
                   " bits per second that the device file gives.";
        // An errno with no case of its own gives the system's text, or "error N" when that text is
        // empty.
        default: return first + "The system says: " + (r.system_text.empty() ? "error " + std::to_string(r.error) : r.system_text);
    }
}

#ifndef _WIN32

namespace {

// Reads the first line of <proc_root>/<pid>/comm; if it cannot be read (e.g. the process has
// ended) the name is empty, and busy_reason shows it as "a program".
std::string program_of(const std::string& proc_root, long pid) {
    std::ifstream in(proc_root + "/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Non-positive pids are ignored; the linear scan keeps each pid once, in the order first found.
void add_holder(std::vector<port_holder>& holders, const std::string& proc_root, long pid) {
    if (pid <= 0) return;
    for (const port_holder& h : holders)
        if (h.pid == pid) return;
    holders.push_back({pid, program_of(proc_root, pid)});
}

// Only entries of ASCII digits are process directories; names such as "self" are skipped.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

}  // namespace

// The lock table names the file system that holds the locked inode, so it is matched against
// st_dev and st_ino of the device node itself, not the device it stands for.
std::vector<port_holder> processes_holding(const std::string& device, const std::string& proc_root) {
    std::vector<port_holder> holders;
    struct ::stat st {};
    // A device that cannot be stat'ed has no holders.
    if (::stat(device.c_str(), &st) != 0) return holders;

    // A lock line: "1: FLOCK  ADVISORY  WRITE 2315 00:18:4 0 EOF", the
    // device as major and minor number in hexadecimal and the inode in
    // decimal; lines with "->" are processes waiting for the lock.
    std::ifstream locks(proc_root + "/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos) continue;
        std::istringstream fields(line);
        std::string number, kind, advisory, access, where;
        long pid = 0;
        // A line that does not give all six fields is skipped, and the scan goes on.
        if (!(fields >> number >> kind >> advisory >> access >> pid >> where)) continue;
        unsigned major_number = 0, minor_number = 0;
        unsigned long inode = 0;
        char colon1 = 0, colon2 = 0;
        std::istringstream id(where);
        // The major and minor numbers are read in hexadecimal and the inode in decimal, e.g.
        // "00:18:4" gives 0, 24 and 4; the colons are read but not checked.
        if (!(id >> std::hex >> major_number >> colon1 >> minor_number >> colon2 >> std::dec >> inode)) continue;
        if (major_number == major(st.st_dev) && minor_number == minor(st.st_dev) && inode == st.st_ino)
            add_holder(holders, proc_root, pid);
    }

    std::error_code error;
    // canonical resolves symbolic links so that the device matches descriptor link targets, which
    // name the real device; if it cannot be resolved, only the lock holders are returned.
    const fs::path target = fs::canonical(device, error);
    if (error) return holders;
    // With the error_code overload, a proc_root that cannot be opened gives an empty range instead
    // of throwing.
    for (const auto& process : fs::directory_iterator(proc_root, error)) {
        const std::string name = process.path().filename().string();
        if (!all_digits(name)) continue;
        std::error_code unreadable;  // another user's process, or one that has ended
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            // A link that cannot be read gives an empty path, which never equals the target; one
            // matching descriptor is enough for a process.
            if (fs::read_symlink(fd.path(), gone) == target) {
                add_holder(holders, proc_root, std::stol(name));
                break;
            }
        }
    }
    return holders;
}

// If stat fails, the defaults (empty names, mode 0) are returned, and permission_reason treats
// them as having no facts.
device_permissions permissions_of(const std::string& device) {
    device_permissions p;
    struct ::stat st {};
    if (::stat(device.c_str(), &st) != 0) return p;
    p.mode = st.st_mode & 0777;
    const passwd* owner = ::getpwuid(st.st_uid);
    // An owner or group missing from the databases is shown by its numeric id.
    p.owner = owner ? owner->pw_name : std::to_string(st.st_uid);
    const group* g = ::getgrgid(st.st_gid);
    p.group = g ? g->gr_name : std::to_string(st.st_gid);

    // Group membership of the running process counts as its effective group or any supplementary
    // group.
    p.login_has_group = ::getegid() == st.st_gid;
    // Passing zero asks getgroups only for the count; the second call fills the vector, and only
    // the entries it reports are checked.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            if (groups[static_cast<std::size_t>(i)] == st.st_gid) p.login_has_group = true;
    }
    // Membership in the database counts as the user's primary group in the password entry, or the
    // user's name in the group's member list.
    if (const passwd* user = ::getpwuid(::geteuid())) {
        p.listed_in_group = user->pw_gid == st.st_gid;
        g = ::getgrgid(st.st_gid);
        for (char** member = g ? g->gr_mem : nullptr; member && *member; ++member)
            if (std::strcmp(*member, user->pw_name) == 0) p.listed_in_group = true;
    }
    return p;
}

#else

// Without /proc or POSIX ownership, both return empty results, so the reasons use their generic
// forms.
std::vector<port_holder> processes_holding(const std::string&, const std::string&) { return {}; }
device_permissions permissions_of(const std::string&) { return {}; }

#endif

}  // namespace brinmar
