#include "sim/line_output.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "instrument/failure.h"

namespace brinmar {

bool write_to_line(int fd, std::span<const std::uint8_t> bytes, const std::function<bool()>& give_up,
                   const char* failure_text) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (give_up()) return false;
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) throw failure(failure_text);
        // Full: the reader is behind. A short wait keeps stop requests and a
        // departing listener noticed.
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, 20);
    }
    return true;
}

}  // namespace brinmar
