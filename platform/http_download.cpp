// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/http_download.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace lensorva {

namespace {

DownloadResult Failed(const QString& error)
{
    return {false, false, error};
}

DownloadResult TooLarge(qint64 maxBytes)
{
    return {false, true, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes)};
}

// Runs one GET to its end; `sink` receives the body piece by piece and may refuse it.
DownloadResult Fetch(const QUrl& url, const DownloadOptions& options,
                     const std::function<bool(const QByteArray&)>& sink)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return Failed(QStringLiteral("Invalid address: ") + url.toString());
    if (options.Stop.stop_requested())
        return Failed(QStringLiteral("Cancelled"));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(std::max(1, options.TimeoutMs));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Qt's network thread reads ahead of us without bound; until the status says the body
    // is the one asked for, it may hold no more than an error page's worth.
    reply->setReadBufferSize(kMaxErrorAnswerBytes);

    bool sinkFailed = false;
    bool tooLarge = false;
    bool pastDeadline = false;
    bool errorPageCut = false;
    qint64 received = 0;
    qint64 errorPageBytes = 0;
    const auto take = [&](const QByteArray& piece) {
        // A server's error page is not the body asked for: it is neither stored nor counted,
        // and read no further than a page.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
            errorPageBytes += piece.size();
            errorPageCut = errorPageBytes > kMaxErrorAnswerBytes;
            return !errorPageCut;
        }
        received += piece.size();
        if (options.MaxBytes >= 0 && received > options.MaxBytes)
            tooLarge = true;
        else if (!sink(piece))
            sinkFailed = true;
        return !tooLarge && !sinkFailed;
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QElapsedTimer clock;
    clock.start();
    qint64 announced = -1; // the body's length as the server gave it
    const auto deadlineMs = [&] {
        qint64 due = options.DeadlineMs;
        if (options.MinBytesPerSecond > 0)
            due += std::max(announced, received) * 1000 / options.MinBytesPerSecond;
        return due;
    };
    const bool hasDeadline = options.DeadlineMs > 0 || options.MinBytesPerSecond > 0;
    // Set again whenever what the deadline depends on grows.
    const auto armDeadline = [&] {
        if (hasDeadline)
            deadline.start(static_cast<int>(std::clamp<qint64>(deadlineMs() - clock.elapsed(), 0, INT_MAX)));
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // A body announced as too large is refused before it is read.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status <= 299)
            reply->setReadBufferSize(0); // the body asked for: read as fast as it comes
        if (length.isValid() && status >= 200 && status <= 299) {
            announced = length.toLongLong();
            if (options.MaxBytes >= 0 && announced > options.MaxBytes) {
                tooLarge = true;
                reply->abort();
                return;
            }
            armDeadline();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!take(reply->readAll()))
            reply->abort();
        else if (options.MinBytesPerSecond > 0)
            armDeadline();
    });
    if (options.Progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, options.Progress);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        pastDeadline = true;
        reply->abort();
    });
    armDeadline();
    // A stop from another thread reaches the reply through its own event loop; a
    // reply gone by then takes the queued call with it.
    std::stop_callback onStop(options.Stop, [target = reply.get()] {
        QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();

    if (tooLarge)
        return TooLarge(options.MaxBytes);
    if (sinkFailed)
        return Failed(QStringLiteral("The download could not be stored"));
    if (options.Stop.stop_requested())
        return Failed(QStringLiteral("Cancelled"));
    if (pastDeadline)
        return Failed(QStringLiteral("No complete answer within %1 s").arg(deadlineMs() / 1000.0));
    if (errorPageCut)
        return Failed(QStringLiteral("Server answered %1")
                          .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
    if (!reply->isFinished())
        return Failed(QStringLiteral("Interrupted"));
    if (reply->error() != QNetworkReply::NoError)
        return Failed(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (url.scheme().startsWith(QStringLiteral("http")) && (status < 200 || status > 299))
        return Failed(QStringLiteral("Server answered %1").arg(status));
    if (!take(reply->readAll()))
        return tooLarge ? TooLarge(options.MaxBytes) : Failed(QStringLiteral("The download could not be stored"));
    return {true, false, {}};
}

} // namespace

DownloadResult DownloadFile(const QUrl& url, QIODevice& target, const DownloadOptions& options)
{
    return Fetch(url, options,
                 [&](const QByteArray& piece) { return piece.isEmpty() || target.write(piece) == piece.size(); });
}

std::optional<QByteArray> DownloadBytes(const QUrl& url, const DownloadOptions& options, QString* error)
{
    QByteArray body;
    const DownloadResult result = Fetch(url, options, [&](const QByteArray& piece) {
        body += piece;
        return true;
    });
    if (!result.Ok) {
        if (error)
            *error = result.Error;
        return std::nullopt;
    }
    return body;
}

} // namespace lensorva
