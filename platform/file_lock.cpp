// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_lock.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace lensorva {

namespace {

using Clock = std::chrono::steady_clock;

// A holder keeps the lock for one read and one write; a pause this short costs nothing.
constexpr std::chrono::milliseconds kRetryPause(2);

platform::UniqueFd OpenOrCreate(const QByteArray& name)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        platform::UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd || errno != ENOENT)
            return fd;
        fd.reset(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
        if (fd || errno != EEXIST)
            return fd;
    }
    return {};
}

// The path still names the file behind `fd`.
bool StillNamed(const QByteArray& name, int fd)
{
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const QString& path, int timeoutMs)
{
    const QByteArray name = QFile::encodeName(path);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        platform::UniqueFd fd = OpenOrCreate(name);
        struct stat info { };
        if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return; // nothing a writer could replace either
        // Not a blocking flock: a holder that hangs must not hang us with it.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(name, fd.get())) {
                FFd = std::move(fd);
                return;
            }
            // Replaced while we waited: the new file is the one to lock.
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            return;
        }
        if (Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(kRetryPause);
    }
}

} // namespace lensorva
