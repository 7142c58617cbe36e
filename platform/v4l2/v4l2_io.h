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
    virtual std::vector<std::string> videoNodes() = 0;
    virtual int open(const std::string& path, int flags) = 0;
    // Returns -1 and sets errno on failure, like ioctl(2).
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int close(int fd) = 0;
    // Like mmap(2) of a shared, readable and writable mapping; MAP_FAILED with errno.
    virtual void* mmap(size_t length, int fd, off_t offset) = 0;
    virtual int munmap(void* address, size_t length) = 0;
    // Like poll(2); descriptors of this seam and plain ones (an eventfd) may be mixed.
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
};

class SystemIo final : public IIo {
public:
    std::vector<std::string> videoNodes() override;
    int open(const std::string& path, int flags) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    int close(int fd) override;
    void* mmap(size_t length, int fd, off_t offset) override;
    int munmap(void* address, size_t length) override;
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override;
};

// Orders "/dev/video10" after "/dev/video9"; names that are not videoN are dropped.
std::vector<std::string> sortVideoNodes(std::vector<std::string> names);

} // namespace lensorva::v4l2
