#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A real full disk for a test: a 64 KB tmpfs in a mount namespace of a
// child process's own, so that the mount never reaches the other tests or
// the machine. Root needs no user namespace; anyone else gets one mapping
// them to root in it. The child is forked before it makes the namespace: a
// process of several threads may not enter a user namespace.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace brinmar::testing {

// Runs `work` in a child in which `folder` (an existing, empty folder) is a
// 64 KB file system holding the `earlier` files (name -> bytes) and filled
// to its last block. Returns what `work` returned, then a line per file the
// folder holds afterwards, by name: "file <name>", with " (earlier, whole)"
// for an earlier file whose bytes are still what they were. When the child
// cannot make its file system, its reason instead.
inline std::string on_full_file_system(const std::string& folder, const std::map<std::string, std::string>& earlier,
                                       const std::function<std::string()>& work) {
    const std::string result_file = folder + ".result";
    const pid_t child = ::fork();
    if (child == 0) {
        std::ofstream result(result_file);
        const auto fail = [&result](const std::string& step) {
            result << "could not " << step << ": " << std::strerror(errno) << '\n';
            result.close();
            ::_exit(1);
        };
        if (::geteuid() == 0) {
            if (::unshare(CLONE_NEWNS) != 0) fail("make a mount namespace");
        } else {
            const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fail("make a user namespace");
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("keep mounts private");
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) fail("mount a tmpfs");
        for (const auto& [name, bytes] : earlier) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        {
            std::ofstream filler(folder + "/fill", std::ios::binary);
            const std::string block(4096, '\0');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
            }
        }
        result << work();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            result << "file " << name;
            if (const auto was = earlier.find(name); was != earlier.end()) {
                std::ifstream in(folder + "/" + name, std::ios::binary);
                if (std::string(std::istreambuf_iterator<char>(in), {}) == was->second) result << " (earlier, whole)";
            }
            result << '\n';
        }
        result.close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(result_file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::filesystem::remove(result_file);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "\n(the child ended with status " + std::to_string(status) + ")";
    return text;
}

}  // namespace brinmar::testing
