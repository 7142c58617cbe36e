#include "platform/http_download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <memory>

namespace lensorva {

namespace {

// Runs one GET to its end; `sink` receives the body piece by piece and may refuse it.
DownloadResult Fetch(const QUrl& url, const DownloadOptions& options, const std::function<bool(const QByteArray&)>& sink)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return {false, QStringLiteral("Invalid address: ") + url.toString()};
    if (options.Stop.stop_requested())
        return {false, QStringLiteral("Cancelled")};

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(std::max(1, options.TimeoutMs));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    bool sinkFailed = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!sink(reply->readAll())) {
            sinkFailed = true;
            reply->abort();
        }
    });
    if (options.Progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, options.Progress);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A stop from another thread reaches the reply through its own event loop; a
    // reply gone by then takes the queued call with it.
    std::stop_callback onStop(options.Stop, [target = reply.get()] {
        QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();

    if (sinkFailed)
        return {false, QStringLiteral("The download could not be stored")};
    if (options.Stop.stop_requested())
        return {false, QStringLiteral("Cancelled")};
    if (reply->error() != QNetworkReply::NoError)
        return {false, reply->errorString()};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (url.scheme().startsWith(QStringLiteral("http")) && (status < 200 || status > 299))
        return {false, QStringLiteral("Server answered %1").arg(status)};
    if (!sink(reply->readAll()))
        return {false, QStringLiteral("The download could not be stored")};
    return {true, {}};
}

} // namespace

DownloadResult DownloadFile(const QUrl& url, const QString& fileName, const DownloadOptions& options)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    DownloadResult result = Fetch(url, options, [&](const QByteArray& piece) {
        return piece.isEmpty() || file.write(piece) == piece.size();
    });
    if (!result.Ok) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return result;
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
