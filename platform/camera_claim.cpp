// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/camera_claim.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva {

namespace {

constexpr int kClaimTries = 50;

} // namespace

QString CameraClaimFolder(const std::string& socketFolder)
{
    if (socketFolder.empty())
        return {};
    const QString folder = QDir(QString::fromStdString(socketFolder)).filePath(QStringLiteral("lensorva-cameras"));
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info { };
    // Another user's folder (or a link to one) is not where this user's claims go.
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    return folder;
}

QString CameraClaimPath(const QString& folder, const std::string& cameraId)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(cameraId), QCryptographicHash::Sha256);
    return QDir(folder).filePath(QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".claim"));
}

CameraClaim::CameraClaim(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    platform::UniqueFd fd(::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd)
        return;
    // A keeper looking at the claim holds it shared for an instant: try again briefly.
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            // Written once: the keeper's watch of the folder sees the claim taken.
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd.get(), 0) == 0) {
                [[maybe_unused]] const auto written = ::pwrite(fd.get(), pid.data(), pid.size(), 0);
            }
            FFd = std::move(fd);
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        ::usleep(1000);
    }
}

bool IsCameraClaimed(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const platform::UniqueFd fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return false;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd.get(), LOCK_UN);
    return false;
}

} // namespace lensorva
