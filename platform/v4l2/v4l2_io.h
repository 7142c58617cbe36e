// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lensorva::v4l2 {

// The seam between the V4L2 code and the kernel: tests put a fake kernel made
// of tables behind it, the program uses `SystemIo`.
class IIo {
public:
    virtual ~IIo() = default;
    // Paths of the /dev/videoN nodes, in numeric order of N.
    virtual std::vector<std::string> VideoNodes() = 0;
    virtual int Open(const std::string& path, int flags) = 0;
    // Returns -1 and sets errno on failure, like ioctl(2).
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int Close(int fd) = 0;
    // Like mmap(2) of a shared, readable and writable mapping; MAP_FAILED with errno.
    virtual void* Mmap(size_t length, int fd, off_t offset) = 0;
    virtual int Munmap(void* address, size_t length) = 0;
    // Like poll(2); descriptors of this seam and plain ones (an eventfd) may be mixed.
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
};

class SystemIo final : public IIo {
public:
    std::vector<std::string> VideoNodes() override;
    int Open(const std::string& path, int flags) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    int Close(int fd) override;
    void* Mmap(size_t length, int fd, off_t offset) override;
    int Munmap(void* address, size_t length) override;
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;
};

// Orders "/dev/video10" after "/dev/video9"; names that are not videoN are dropped.
std::vector<std::string> SortVideoNodes(std::vector<std::string> names);

} // namespace lensorva::v4l2
