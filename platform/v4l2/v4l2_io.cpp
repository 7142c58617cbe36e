// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lensorva::v4l2 {

namespace {

constexpr std::string_view kPrefix = "video";

// The N of "videoN", or -1.
long NodeNumber(const std::string& path)
{
    // Only the file name counts, so "/dev/video12" is checked as "video12".
    const std::string name = std::filesystem::path(path).filename().string();
    // At least one character must follow the prefix: "video" alone gives -1.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return -1;
    long number = -1;
    const char* begin = name.data() + kPrefix.size();
    const char* end = name.data() + name.size();
    // from_chars must consume everything after the prefix, so "video1a" fails; an out-of-range
    // number sets ec and fails too, and "video-1" parses to -1, which callers treat as no node.
    auto [ptr, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || ptr != end)
        return -1;
    return number;
}

} // namespace

std::vector<std::string> SortVideoNodes(std::vector<std::string> names)
{
    // Non-nodes go first, so the comparator below only ever sees numbers of 0 and up.
    std::erase_if(names, [](const std::string& n) { return NodeNumber(n) < 0; });
    // Compares the numbers, not the text: "video9" (9) sorts before "video10" (10), where a string
    // sort would put it after.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NodeNumber(a) < NodeNumber(b); });
    return names;
}

std::vector<std::string> SystemIo::VideoNodes()
{
    std::vector<std::string> nodes;
    std::error_code ec;
    // The error_code constructor does not throw: if /dev cannot be opened the loop runs zero times
    // and the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        nodes.push_back(entry.path().string());
    return SortVideoNodes(std::move(nodes));
}

int SystemIo::Open(const std::string& path, int flags)
{
    // O_CLOEXEC is added to every open, so the descriptors are not inherited by programs started
    // with exec.
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

int SystemIo::Ioctl(int fd, unsigned long request, void* arg)
{
    int result;
    // Retries when a signal interrupts the call, so callers see -1 only for real failures.
    do {
        result = ::ioctl(fd, request, arg);
    } while (result == -1 && errno == EINTR);
    return result;
}

int SystemIo::Close(int fd)
{
    return ::close(fd);
}

void* SystemIo::Mmap(size_t length, int fd, off_t offset)
{
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

int SystemIo::Munmap(void* address, size_t length)
{
    return ::munmap(address, length);
}

int SystemIo::Poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    int result;
    do {
        // On each retry the wait starts again with the full timeout.
        result = ::poll(fds, count, timeoutMs);
    } while (result == -1 && errno == EINTR);
    return result;
}

} // namespace lensorva::v4l2
