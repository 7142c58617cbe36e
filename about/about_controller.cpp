// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/about_controller.h"

#include "about/About.h"
#include "about/about_unit.h"
#include "platform/desktop_opener.h"
#include "platform/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <exception>

namespace lensorva {

AboutController::AboutController(QWidget& window, AboutOptions options, std::function<void(const QString&)> reportError)
    : FWindow(window), FOptions(std::move(options)), FReportError(std::move(reportError)),
      FUnit(std::make_unique<TAboutUnit>()),
      FOpener(std::make_unique<DesktopOpener>(FOptions.DesktopOpenerProgram.isEmpty() ? QStringLiteral("xdg-open")
                                                                                      : FOptions.DesktopOpenerProgram))
{
}

// Stops the checks still running and waits for them.
AboutController::~AboutController() = default;

void AboutController::OpenUserGuide()
{
    try {
        // A guide in the current folder wins, as the operator may keep their own there.
        const QString readme = FindReadme(QDir::currentPath(), ProgramFilePath(FOptions.ExecutablePath));
        if (readme.isEmpty())
            return; // like a failed open: not reported
        const QUrl url = QUrl::fromLocalFile(readme);
        if (FOptions.OpenUrl) {
            FOptions.OpenUrl(url);
            return;
        }
        // Qt's opener only writes to standard error when there is no opener or it fails:
        // the operator is told where the guide is instead.
        const QString path = QDir::toNativeSeparators(readme);
        FOpener->Open(url, [this, path](int status) {
            if (status < 0)
                FReportError(QCoreApplication::translate("AboutController",
                                                         "No program was found to open the user guide "
                                                         "(the package xdg-utils provides one). The guide is:\n%1")
                                 .arg(path));
            else
                FReportError(QCoreApplication::translate("AboutController",
                                                         "The desktop could not open the user guide (its opener "
                                                         "ended with status %1). The guide is:\n%2")
                                 .arg(status)
                                 .arg(path));
        });
    } catch (const std::exception& error) {
        FReportError(QString::fromUtf8(error.what()));
    }
}

void AboutController::ShowAboutBox()
{
    const auto box = std::make_unique<TAboutBox>(*FUnit, FOptions, &FWindow);
    if (FOptions.RunAboutBox)
        FOptions.RunAboutBox(*box);
    else
        box->exec();
}

void AboutController::ShowAboutBoxReportingErrors()
{
    try {
        ShowAboutBox();
    } catch (const std::exception& error) {
        FReportError(QString::fromUtf8(error.what()));
    }
}

} // namespace lensorva
