// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "instrument/failure.h"

namespace brinmar {

namespace {

constexpr const char* standard_output_text = "standard output";

failure unable_to_write_standard_output(int error) {
    return failure(std::string("Unable to write ") + standard_output_text + ": " + std::strerror(error));
}

std::string with_standard_output_named(std::string text, const std::string& write_path) {
    for (std::size_t at = text.find(write_path); at != std::string::npos; at = text.find(write_path, at))
        text.replace(at, write_path.size(), standard_output_text);
    return text;
}

// Copies everything the pipe's read end gives to standard output with
// write(), which goes where the descriptor stands (or to the end, for
// O_APPEND). After a failed write the rest is read and dropped, so that the
// writer never blocks on a pipe nobody empties; the first error is returned.
int relay_to_standard_output(int from) {
    int first_error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return first_error;
        if (got < 0) {
            if (errno == EINTR) continue;
            return first_error ? first_error : errno;
        }
        for (ssize_t done = 0; done < got && first_error == 0;) {
            const ssize_t put = ::write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                first_error = put < 0 ? errno : EIO;
                break;
            }
            done += put;
        }
    }
}

}  // namespace

void write_to_standard_output(const std::function<void(const std::string& write_path)>& writer) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw unable_to_write_standard_output(errno);
    int relay_error = 0;
    std::thread relay([&relay_error, from = ends[0]] { relay_error = relay_to_standard_output(from); });
    // The writer opens its own descriptor of the pipe; the relay sees the
    // end of the text once that and ours are closed.
    const std::string write_path = "/dev/fd/" + std::to_string(ends[1]);
    const auto finish_relay = [&] {
        ::close(ends[1]);
        relay.join();
        ::close(ends[0]);
    };
    try {
        writer(write_path);
    } catch (const failure& f) {
        finish_relay();
        throw failure(with_standard_output_named(f.what(), write_path));
    } catch (...) {
        finish_relay();
        throw;
    }
    finish_relay();
    if (relay_error != 0) throw unable_to_write_standard_output(relay_error);
}

}  // namespace brinmar
