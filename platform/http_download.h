#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

namespace lensorva {

struct DownloadOptions {
    // The download fails when nothing arrives for this long.
    int TimeoutMs = 15000;
    // Ends the download early (it then fails).
    std::stop_token Stop;
    // Bytes received and expected (-1 when the server did not say), as they arrive.
    std::function<void(qint64 received, qint64 total)> Progress;
};

struct DownloadResult {
    bool Ok = false;
    QString Error; // why it failed
};

// Downloads `url` into `fileName` (replaced only when the whole body arrived).
// Blocking: runs its own event loop on the calling thread, which needs no other
// Qt event loop; redirects are followed unless they go from https to http.
DownloadResult DownloadFile(const QUrl& url, const QString& fileName, const DownloadOptions& options);

// The same, into memory; nullopt on failure (with the reason in `error` when given).
std::optional<QByteArray> DownloadBytes(const QUrl& url, const DownloadOptions& options, QString* error = nullptr);

} // namespace lensorva
