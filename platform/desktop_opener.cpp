// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_opener.h"

#include <QProcess>

#include <exception>
#include <memory>

namespace lensorva {

namespace {

// What a shell reports for a program a signal ended, less the signal (Qt does not tell it).
constexpr int kCrashed = 128;

} // namespace

DesktopOpener::DesktopOpener(QString program, QObject* parent) : QObject(parent), FProgram(std::move(program)) { }

DesktopOpener::~DesktopOpener()
{
    // A QProcess kills its process when it is destroyed: the running ones are let go
    // and delete themselves when their opener ends.
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        process->setParent(nullptr);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

void DesktopOpener::Open(const QUrl& url, std::function<void(int status)> failed)
{
    auto* process = new QProcess(this);
    process->setProgram(FProgram);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto report = std::make_shared<std::function<void(int)>>(std::move(failed));
    const auto finish = [process, report](int status) {
        process->deleteLater();
        if (status == 0 || !*report)
            return;
        const auto call = std::move(*report);
        *report = nullptr; // once, also when both signals come
        try {
            call(status);
        } catch (const std::exception&) {
            // A slot lets nothing escape; the caller reports its own errors.
        }
    };
    connect(process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(-1);
    });
    connect(process, &QProcess::finished, this, [finish](int exitCode, QProcess::ExitStatus exitStatus) {
        finish(exitStatus == QProcess::NormalExit ? exitCode : kCrashed);
    });
    process->start();
}

} // namespace lensorva
