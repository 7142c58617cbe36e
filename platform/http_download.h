// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

class QIODevice;

namespace lensorva {

struct DownloadOptions {
    // The download fails when nothing arrives for this long.
    int TimeoutMs = 15000;
    // The download fails when it has not ended after this long, however slowly
    // the bytes keep coming (0: no such deadline).
    int DeadlineMs = 0;
    // Above 0: the deadline grows by the time the body takes at this many bytes a second
    // (its announced length, else the bytes received so far), so a large file may take
    // its time and a trickle of any size still ends.
    qint64 MinBytesPerSecond = 0;
    // The download fails once the body is larger than this (negative: no bound);
    // a larger announced length fails it before any of the body is read.
    qint64 MaxBytes = -1;
    // Ends the download early (it then fails).
    std::stop_token Stop;
    // Bytes received and expected (-1 when the server did not say), as they arrive.
    std::function<void(qint64 received, qint64 total)> Progress;
};

struct DownloadResult {
    bool Ok = false;
    bool TooLarge = false; // the body was larger than MaxBytes
    QString Error;         // why it failed
};

// The most of a server's error page (an answer outside 200-299) that is read before the
// download fails: nobody reads it, and a hostile server could send it without end.
inline constexpr qint64 kMaxErrorAnswerBytes = 64 * 1024;

// Downloads `url` into `target` (an open, writable device), piece by piece.
// Blocking: runs its own event loop on the calling thread, which needs no other
// Qt event loop; redirects are followed unless they go from https to http.
DownloadResult DownloadFile(const QUrl& url, QIODevice& target, const DownloadOptions& options);

// The same, into memory; nullopt on failure (with the reason in `error` when given).
std::optional<QByteArray> DownloadBytes(const QUrl& url, const DownloadOptions& options, QString* error = nullptr);

} // namespace lensorva
