// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/update_folder.h"

#include "platform/local_socket.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva {

namespace {

// Turns an errno value into the C library's message, decoded from the local 8-bit encoding.
QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString UpdateFolderIn(const QString& cacheFolder)
{
    return QDir(cacheFolder).filePath(QStringLiteral("updates"));
}

// The cache folder is made first, since mkpath also succeeds when it already exists. Only then is
// the private "updates" folder below it prepared. A nonzero result from that step is an errno
// value: ENOTDIR and EPERM get their own wording, and any other value gets strerror's text.
std::optional<QString> PrepareUpdateFolder(const QString& cacheFolder, QString* error)
{
    const QString folder = UpdateFolderIn(cacheFolder);
    if (!QDir().mkpath(cacheFolder)) {
        if (error)
            *error = cacheFolder + QStringLiteral(": cannot be created");
        return std::nullopt;
    }
    if (const int problem = platform::PreparePrivateFolder(QFile::encodeName(folder).toStdString()); problem != 0) {
        if (error)
            *error = folder + QStringLiteral(": ") +
                     (problem == ENOTDIR ? QStringLiteral("is not a folder of its own (a link or a file)")
                      : problem == EPERM ? QStringLiteral("belongs to another user")
                                         : ErrnoText(problem));
        return std::nullopt;
    }
    return folder;
}

// lstat looks at a link itself, not at its target, so a link is refused rather than followed. A
// missing path (ENOENT) counts as free; any other lstat failure, such as EACCES, refuses the name.
bool MayTakeName(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

std::unique_ptr<PendingDownload> PendingDownload::Create(const QString& folder, QString* error)
{
    // mkostemp overwrites the six X characters in `pattern` in place, so afterwards `pattern`
    // holds the real file name that is stored as the temporary path. O_CLOEXEC keeps the
    // descriptor out of started child processes.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    // mkostemp makes the file with mode 0600 and never follows a link.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = folder + QStringLiteral(": ") + ErrnoText(errno);
        return nullptr;
    }
    return std::unique_ptr<PendingDownload>(new PendingDownload(folder, QFile::decodeName(pattern), fd));
}

// AutoCloseHandle hands the descriptor to FFile, so closing FFile closes the descriptor.
PendingDownload::PendingDownload(QString folder, QString temporaryPath, int fd)
    : FFolder(std::move(folder)), FTemporaryPath(std::move(temporaryPath))
{
    // Unbuffered: the signature check reads the file by its name while it is open.
    FFile.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}

// The file is closed before it is removed. After a successful Commit the temporary name no longer
// exists, so the unlink is skipped.
PendingDownload::~PendingDownload()
{
    FFile.close();
    if (!FCommitted)
        ::unlink(QFile::encodeName(FTemporaryPath).constData());
}

// The data is written out and fsync'd before the rename, so the new name never points at an
// incomplete file. On any failure FCommitted stays false, and the destructor then deletes the
// temporary file.
bool PendingDownload::Commit(const QString& name, QString* error)
{
    const QString target = QDir(FFolder).filePath(name);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!FFile.flush() || ::fsync(FFile.handle()) != 0)
        return fail(FTemporaryPath + QStringLiteral(": ") + ErrnoText(errno));
    FFile.close();
    if (!MayTakeName(target))
        return fail(target + QStringLiteral(": is a link, a folder or another kind of file; it was left alone"));
    // rename replaces an existing regular file at `target` in one step.
    if (::rename(QFile::encodeName(FTemporaryPath).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(target + QStringLiteral(": ") + ErrnoText(errno));
    FCommitted = true;
    return true;
}

} // namespace lensorva
