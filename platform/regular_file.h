// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lensorva {

// Reading a file that the user may have replaced by anything: a link to a device,
// a FIFO nobody writes to, or something far too large. Only a regular file is read,
// without ever blocking, and only up to a bound.
struct RegularFileRead {
    enum class Status {
        Read,       // `bytes` holds the whole file
        Absent,     // nothing at the path (a link to nothing counts as absent)
        NotRegular, // a device, FIFO, socket or folder: left unopened or unread
        TooLarge,   // larger than the bound: not read
        Failed,     // could not be opened or read; `error` says why
    };
    Status status = Status::Failed;
    QByteArray bytes;
    int error = 0;   // errno value for Failed
    qint64 size = 0; // the file's size for TooLarge
};

RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes);

// A short English sentence for a read that did not give the file's bytes, e.g.
// "is not a regular file"; empty for Read and Absent.
QString DescribeReadProblem(const RegularFileRead& read);

} // namespace lensorva
