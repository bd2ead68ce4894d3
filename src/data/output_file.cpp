// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "instrument/failure.h"

namespace brinmar {

namespace {

namespace fs = std::filesystem;

// The temporary files being written, for a signal handler to remove: plain
// arrays, since a handler may not allocate or lock. A slot is in use once
// its name is complete.
constexpr int pending_slots = 8;
constexpr std::size_t pending_name_bytes = 4096;
char pending_names[pending_slots][pending_name_bytes];
volatile std::sig_atomic_t pending_in_use[pending_slots];

int hold_pending(const std::string& name) {
    if (name.size() >= pending_name_bytes) return -1;
    for (int slot = 0; slot < pending_slots; ++slot) {
        if (pending_in_use[slot]) continue;
        std::memcpy(pending_names[slot], name.c_str(), name.size() + 1);
        pending_in_use[slot] = 1;
        return slot;
    }
    return -1;
}

void release_pending(int slot) {
    if (slot >= 0) pending_in_use[slot] = 0;
}

void unlink_pending() noexcept {
    for (int slot = 0; slot < pending_slots; ++slot)
        if (pending_in_use[slot]) ::unlink(pending_names[slot]);
}

extern "C" void remove_pending_and_exit(int signal_number) {
    unlink_pending();
    ::_exit(128 + signal_number);
}

std::string system_reason(int error) { return std::strerror(error); }

failure unable_to_write(const std::string& path, int error) {
    return failure("Unable to write " + path + ": " + system_reason(error));
}

constexpr std::string_view partial_suffix = ".partial";

// Whether `name` is a temporary file of `final_name` that no running
// process writes: one of ours whose process is gone, or one of the bare
// ".partial", ".partial<n>" names earlier versions left.
bool stale_partial_of(std::string_view name, std::string_view final_name) {
    if (!name.starts_with(final_name)) return false;
    name.remove_prefix(final_name.size());
    if (!name.starts_with(partial_suffix)) return false;
    name.remove_prefix(partial_suffix.size());
    const auto all_digits = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (all_digits(name)) return true;
    if (name.front() != '-') return false;
    name.remove_prefix(1);
    pid_t process = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
    if (error != std::errc{} || end != name.data() + name.size() || process <= 0) return false;
    return process != ::getpid() && ::kill(process, 0) != 0 && errno == ESRCH;
}

void remove_stale_partials(const fs::path& final_path) {
    const fs::path folder = final_path.has_parent_path() ? final_path.parent_path() : fs::path(".");
    const std::string final_name = final_path.filename().string();
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (stale_partial_of(entry->d_name, final_name)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// The temporary file, created empty and registered for removal on a signal;
// removed again unless it took the final name.
class partial_file {
public:
    explicit partial_file(const std::string& final_path)
        : final_path_(final_path), path_(final_path + std::string(partial_suffix) + "-" + std::to_string(::getpid())) {
        // Held before it exists: a signal between the two finds nothing to
        // remove rather than missing what it should.
        slot_ = hold_pending(path_);
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            ::unlink(path_.c_str());
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            const int error = errno;
            release_pending(slot_);
            throw unable_to_write(final_path_, error);
        }
        ::close(fd);
    }
    ~partial_file() {
        if (!renamed_) ::unlink(path_.c_str());
        release_pending(slot_);
    }
    partial_file(const partial_file&) = delete;
    partial_file& operator=(const partial_file&) = delete;

    const std::string& path() const { return path_; }

    // On the disk, then under the final name: a power cut leaves the earlier
    // file or the new one, never a part.
    void take_final_name() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw unable_to_write(final_path_, errno);
        const int synced = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (synced != 0) throw unable_to_write(final_path_, error);
        if (::rename(path_.c_str(), final_path_.c_str()) != 0) throw unable_to_write(final_path_, errno);
        renamed_ = true;
        const fs::path folder = fs::path(final_path_).has_parent_path() ? fs::path(final_path_).parent_path() : ".";
        const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd >= 0) {
            ::fsync(folder_fd);
            ::close(folder_fd);
        }
    }

private:
    std::string final_path_;
    std::string path_;
    int slot_ = -1;
    bool renamed_ = false;
};

std::string with_final_name(std::string text, const std::string& partial, const std::string& final_path) {
    for (std::size_t at = text.find(partial); at != std::string::npos; at = text.find(partial, at + final_path.size()))
        text.replace(at, partial.size(), final_path);
    return text;
}

}  // namespace

std::optional<file_identity> identity_of(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    return file_identity{status.st_dev, status.st_ino};
}

std::string already_exists_text(const std::string& path) {
    return path + " already exists and is kept (--overwrite replaces it).";
}

std::string is_an_input_text(const std::string& path) {
    return path + " is one of the files it would be made from: an output never replaces its input.";
}

void write_output(const std::string& path, const output_rules& rules,
                  const std::function<void(const std::string& write_path)>& writer) {
    if (path.empty() || path.find('\0') != std::string::npos) throw unable_to_write(path, ENOENT);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        const file_identity existing{status.st_dev, status.st_ino};
        for (const file_identity& input : rules.inputs)
            if (input == existing) throw failure(is_an_input_text(path));
        if (S_ISDIR(status.st_mode)) throw failure(path + " is a folder.");
        if (!S_ISREG(status.st_mode)) {
            // A terminal, /dev/null or a pipe takes the text as it comes; a
            // disk's block device never takes a file.
            if (!rules.stream_to_special || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)))
                throw failure(path + " is not a regular file.");
            writer(path);
            return;
        }
        if (!rules.overwrite) throw failure(already_exists_text(path));
    } else if (errno != ENOENT) {
        throw unable_to_write(path, errno);
    }

    remove_stale_partials(path);
    partial_file partial(path);
    try {
        writer(partial.path());
    } catch (const write_refusal& f) {
        const int e = f.error_number;
        if (e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO || e == EROFS) throw unable_to_write(path, e);
        throw failure(with_final_name(f.what(), partial.path(), path));
    } catch (const failure& f) {
        throw failure(with_final_name(f.what(), partial.path(), path));
    }
    partial.take_final_name();
}

void remove_partial_outputs_on_interrupt() {
    struct sigaction action {};
    action.sa_handler = remove_pending_and_exit;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

void remove_partial_outputs() noexcept { unlink_pending(); }

}  // namespace brinmar
