// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regular_file.h"

#include "platform/unique_fd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva {

namespace {

using Status = RegularFileRead::Status;

// Builds a result with no bytes. `error` stays 0 where no errno applies.
RegularFileRead Failure(Status status, int error = 0)
{
    RegularFileRead read;
    read.status = status;
    read.error = error;
    return read;
}

} // namespace

RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Look before opening: opening some devices already does something.
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return Failure(errno == ENOENT ? Status::Absent : Status::Failed, errno);
    if (!S_ISREG(info.st_mode))
        return Failure(Status::NotRegular);

    // Non-blocking, in case a FIFO took the file's place since the look above.
    platform::UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return Failure(errno == ENOENT ? Status::Absent : Status::Failed, errno);
    // Checked again on the open descriptor, because the path may have been replaced between stat
    // and open. Only fstat describes what was actually opened.
    if (::fstat(fd.get(), &info) != 0)
        return Failure(Status::Failed, errno);
    if (!S_ISREG(info.st_mode))
        return Failure(Status::NotRegular);
    // A file already over the bound is refused before any byte is read, and its size is reported.
    if (info.st_size > maxBytes) {
        RegularFileRead read = Failure(Status::TooLarge);
        read.size = info.st_size;
        return read;
    }

    // Read to the end, but never past the bound should the file grow meanwhile.
    RegularFileRead read;
    // One byte past the bound lets the loop tell a file that grew beyond it from one that fits.
    // For example, with maxBytes 100, having 101 bytes proves growth.
    const qint64 limit = maxBytes + 1;
    // The buffer starts one byte larger than the file. For an unchanged 10-byte file: a buffer of
    // 11, a read of 10, then a read of 0 ends the loop with no resize.
    read.bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size + 1, limit)));
    qsizetype total = 0;
    for (;;) {
        // A full buffer doubles, capped at `limit`. Once `limit` bytes are held, reading stops.
        if (total == read.bytes.size()) {
            if (total >= limit)
                break;
            read.bytes.resize(static_cast<qsizetype>(std::min<qint64>(2 * total, limit)));
        }
        const ssize_t got = ::read(fd.get(), read.bytes.data() + total, static_cast<size_t>(read.bytes.size() - total));
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure(Status::Failed, errno);
        if (got == 0)
            break;
        total += got;
    }
    // Reached only when the file grew after fstat. `size` is then the bytes read, which is
    // maxBytes + 1, not the file's real size.
    if (total > maxBytes) {
        RegularFileRead tooLarge = Failure(Status::TooLarge);
        tooLarge.size = total;
        return tooLarge;
    }
    // Drops the spare bytes that were never filled.
    read.bytes.resize(total);
    read.status = Status::Read;
    return read;
}

QString DescribeReadProblem(const RegularFileRead& read)
{
    switch (read.status) {
    // Absent is no problem to describe, so it gets no text, just like Read.
    case Status::Read:
    case Status::Absent:
        return {};
    case Status::NotRegular:
        return QStringLiteral("is not a regular file");
    case Status::TooLarge:
        return QStringLiteral("is too large (%1 bytes)").arg(read.size);
    case Status::Failed:
        break;
    }
    // Only Failed gets here; its saved errno becomes the system's own wording.
    return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(read.error));
}

} // namespace lensorva
