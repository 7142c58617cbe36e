// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/local_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lensorva::platform {

SocketFolder DefaultSocketFolder()
{
    SocketFolder fallback{"/tmp/lensorva-" + std::to_string(::geteuid()), true, {}};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return fallback;
    // A folder others may write to would let them put their own socket in our place.
    if (CheckRuntimeFolder(runtime) == 0)
        return {runtime, false, {}};
    fallback.refusedRuntimeFolder = runtime;
    return fallback;
}

namespace {

// 0 when `path` is a real folder of this user, with its mode in `mode`; else why not: the
// lstat's errno, ENOTDIR for a link or a file, EPERM for a folder of another user (who could
// have made it first in the shared /tmp to catch our socket).
int OwnFolderProblem(const std::string& path, mode_t& mode)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid())
        return EPERM;
    mode = info.st_mode;
    return 0;
}

} // namespace

int CheckRuntimeFolder(const std::string& path)
{
    mode_t mode = 0;
    if (const int problem = OwnFolderProblem(path, mode))
        return problem;
    return (mode & (S_IWGRP | S_IWOTH)) != 0 ? EACCES : 0;
}

std::string SocketPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

int PreparePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    // Ours but with other modes: made private again; anything else is refused as the client refuses it.
    const int problem = CheckPrivateFolder(path);
    if (problem == EACCES && ::chmod(path.c_str(), 0700) != 0)
        return errno;
    return problem == EACCES ? 0 : problem;
}

int CheckPrivateFolder(const std::string& path)
{
    mode_t mode = 0;
    if (const int problem = OwnFolderProblem(path, mode))
        return problem;
    return (mode & 07777) != 0700 ? EACCES : 0;
}

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd SeqPacketSocket(int extraFlags = 0)
{
    return UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | extraFlags, 0));
}

// True when a server answers on the socket file at `address`.
bool SomeoneListens(const sockaddr_un& address)
{
    UniqueFd probe = SeqPacketSocket(SOCK_NONBLOCK);
    if (!probe)
        return true; // cannot tell: leave the file alone
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    // EAGAIN: a live server whose queue of waiting clients is full.
    return errno != ECONNREFUSED;
}

} // namespace

Listener ListenLocal(const std::string& path, int backlog)
{
    Listener result;
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        result.error = ENAMETOOLONG;
        return result;
    }
    UniqueFd fd = SeqPacketSocket();
    if (!fd) {
        result.error = errno;
        return result;
    }
    // The mode of an unbound socket becomes the mode of its file: private from the start.
    ::fchmod(fd.get(), 0600);
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    if (::bind(fd.get(), generic, sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            result.error = errno;
            return result;
        }
        struct stat existing { };
        if (::lstat(path.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
            result.error = ENOTSOCK;
            return result;
        }
        if (!S_ISSOCK(existing.st_mode) || SomeoneListens(address)) {
            result.error = EADDRINUSE;
            return result;
        }
        ::unlink(path.c_str());
        if (::bind(fd.get(), generic, sizeof address) != 0) {
            result.error = errno;
            return result;
        }
    }
    struct stat bound { };
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &bound) != 0 || ::listen(fd.get(), backlog) != 0) {
        result.error = errno;
        ::unlink(path.c_str());
        return result;
    }
    result.fd = std::move(fd);
    result.device = bound.st_dev;
    result.inode = bound.st_ino;
    return result;
}

void RemoveSocketFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat current { };
    if (::lstat(path.c_str(), &current) == 0 && current.st_dev == device && current.st_ino == inode)
        ::unlink(path.c_str());
}

UniqueFd ConnectLocal(const std::string& path, int& error, int timeoutMs)
{
    error = 0;
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        error = ENAMETOOLONG;
        return {};
    }
    UniqueFd fd = SeqPacketSocket();
    if (!fd) {
        error = errno;
        return {};
    }
    if (timeoutMs > 0) {
        // A local connect waits for room in the server's queue as long as a send would.
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    int result;
    do
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = errno == EAGAIN || errno == EINPROGRESS ? ETIMEDOUT : errno;
        return {};
    }
    return fd;
}

std::optional<uid_t> PeerUid(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

} // namespace lensorva::platform
