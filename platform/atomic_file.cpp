// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_file.h"

#include "platform/unique_fd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lensorva {

namespace {

using platform::UniqueFd;

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Writes, flushes to disk and closes, reporting the error a delayed write may only show at close.
bool WriteFlushClose(UniqueFd& fd, const QByteArray& bytes)
{
    if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        return false;
    return ::close(fd.release()) == 0;
}

// Removes a named temporary file unless it has been renamed into place.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName()
    {
        if (!FName.empty())
            ::unlink(FName.c_str());
    }
    const std::string& Name() const { return FName; }
    void Set(std::string name) { FName = std::move(name); }
    void Keep() { FName.clear(); }

private:
    std::string FName;
};

// `target` + "." + six random letters or digits, as mkstemp would name it.
std::string RandomSibling(const std::string& target)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(random)];
    return name;
}

// Writes `bytes` into a file without a name in `folder` and only then gives it a
// temporary name beside `target`: a crash while writing leaves nothing behind.
// False (with nothing left behind) where the file system cannot do this.
bool WriteUnnamed(const std::string& folder, const std::string& target, mode_t mode, const QByteArray& bytes,
                  TemporaryName& temporary, bool& unsupported)
{
    unsupported = false;
    UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd) {
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return false;
    }
    if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        return false;
    // Linking by descriptor needs a privilege; through /proc it does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomSibling(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.Set(std::move(name));
            return ::close(fd.release()) == 0;
        }
        if (errno != EEXIST) {
            unsupported = errno == ENOENT || errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP;
            return false;
        }
    }
    return false;
}

// The classic way: a named temporary file, removed again on any failure.
bool WriteNamed(const std::string& target, mode_t mode, const QByteArray& bytes, TemporaryName& temporary)
{
    std::string pattern = target + ".XXXXXX";
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd)
        return false;
    temporary.Set(std::move(pattern));
    return ::fchmod(fd.get(), mode) == 0 && WriteFlushClose(fd, bytes);
}

// Where the bytes go: the file itself, also behind a symbolic link (even one
// whose file does not exist yet).
QString ResolveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())
        return info.symLinkTarget();
    return info.absoluteFilePath();
}

// Nothing at `name`, or a regular file: never replace a device, FIFO, socket or folder.
bool MayReplace(const std::string& name, struct stat& existing, bool& exists)
{
    exists = ::lstat(name.c_str(), &existing) == 0;
    if (!exists)
        return errno == ENOENT;
    return S_ISREG(existing.st_mode);
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteFileAtomically(path, bytes, AtomicWriteOptions{});
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options)
{
    // Not following: a link at the path is not a regular file, so MayReplace refuses it.
    const QString resolved = options.followLinks ? ResolveTarget(path) : QFileInfo(path).absoluteFilePath();
    const std::string target = QFile::encodeName(resolved).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(resolved).absolutePath()).toStdString();

    struct stat existing { };
    bool exists = false;
    if (!MayReplace(target, existing, exists))
        return false;
    const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode) & 07777
                        : exists          ? existing.st_mode & 07777
                                          : 0600;

    TemporaryName temporary;
    bool unsupported = false;
    if (!WriteUnnamed(folder, target, mode, bytes, temporary, unsupported)) {
        if (!unsupported)
            return false;
        if (!WriteNamed(target, mode, bytes, temporary))
            return false;
    }
    // Look again: something else may have taken the name while we wrote.
    if (!MayReplace(target, existing, exists))
        return false;
    if (::rename(temporary.Name().c_str(), target.c_str()) != 0)
        return false;
    temporary.Keep();

    // Make the rename itself durable; failing here changes nothing already done.
    if (const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folderFd)
        ::fsync(folderFd.get());
    return true;
}

} // namespace lensorva
