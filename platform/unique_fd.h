// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

namespace lensorva::platform {

// Owns one file descriptor of the system (a socket, an eventfd, a file) and closes
// it when it goes. Camera nodes are not held here: they open and close through the
// V4L2 seam (v4l2::IIo), which tests replace by a fake kernel.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : FFd(fd) { }
    UniqueFd(UniqueFd&& other) noexcept : FFd(other.release()) { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    int release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    // Closes the descriptor held, if any, and holds `fd` instead.
    void reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd = -1;
};

} // namespace lensorva::platform
