#include "about/about_controller.h"

#include "about/About.h"
#include "about/about_unit.h"
#include "platform/program_paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <exception>

namespace lensorva {

AboutController::AboutController(QWidget& window, AboutOptions options, std::function<void(const QString&)> reportError)
    : FWindow(window), FOptions(std::move(options)), FReportError(std::move(reportError)),
      FUnit(std::make_unique<TAboutUnit>())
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
        // Without an opener (no xdg-utils) Qt only writes to standard error: the
        // operator is told where the guide is instead.
        const bool opened = FOptions.OpenWithDesktop ? FOptions.OpenWithDesktop(url) : QDesktopServices::openUrl(url);
        if (!opened)
            FReportError(QCoreApplication::translate("AboutController",
                                                     "No program was found to open the user guide "
                                                     "(the package xdg-utils provides one). The guide is:\n%1")
                             .arg(QDir::toNativeSeparators(readme)));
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
