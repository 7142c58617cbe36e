// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Local sockets of the remote control: AF_UNIX SOCK_SEQPACKET, so one send is one
// message on the other side. No Qt here: the command-line client uses this too.

#include "platform/unique_fd.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace lensorva::platform {

// Where the socket lives by default: $XDG_RUNTIME_DIR when it is a real folder of this
// user that nobody else may write to (CheckRuntimeFolder), else a folder
// /tmp/lensorva-<uid> that the server makes private itself.
struct SocketFolder {
    std::string path;
    bool privateFallback = false;
    // $XDG_RUNTIME_DIR when it was set but not trusted; empty otherwise.
    std::string refusedRuntimeFolder;
};
SocketFolder DefaultSocketFolder();

// Whether `path` may hold the socket as the runtime folder: a real directory (not a
// link) owned by this user, without write permission for group or others. Returns 0,
// or ENOENT, ENOTDIR (a link or no folder), EPERM (another owner) or EACCES (writable by others).
int CheckRuntimeFolder(const std::string& path);

// Joins a folder and a socket name.
std::string SocketPath(const std::string& folder, const std::string& name);

// Creates `path` with mode 0700, or accepts an existing one only when it is a real
// directory (not a link) owned by this user, which is then made private again.
// Returns 0 or an errno value.
int PreparePrivateFolder(const std::string& path);

// The same conditions for a folder made by someone else, without changing it: a
// real directory (not a link) owned by this user, of mode 0700. Returns 0, or
// ENOENT, ENOTDIR (a link or no folder), EPERM (another owner) or EACCES (other mode).
int CheckPrivateFolder(const std::string& path);

struct Listener {
    UniqueFd fd;
    int error = 0; // errno value when fd is not valid
    dev_t device = 0;
    ino_t inode = 0;
};

// A listening socket bound at `path` whose file has mode 0600. A socket file nobody
// answers on (left by a crashed process) is replaced; one that a live server holds is
// left alone and gives EADDRINUSE; a file that is no socket (a regular file, a link,
// a folder) is left alone and gives ENOTSOCK.
Listener ListenLocal(const std::string& path, int backlog);

// Removes the socket file, unless another process has replaced it meanwhile.
void RemoveSocketFile(const std::string& path, dev_t device, ino_t inode);

// A connected client socket; an invalid one with `error` set when it cannot connect.
// With a time-out (milliseconds, > 0), a server whose queue of waiting clients stays
// full gives ETIMEDOUT instead of an endless wait.
UniqueFd ConnectLocal(const std::string& path, int& error, int timeoutMs = 0);

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> PeerUid(int fd);

} // namespace lensorva::platform
