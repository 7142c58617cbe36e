// Help menu: the user guide and the About box.
#include "app/Unit1.h"

#include "about/About.h"
#include "about/about_unit.h"
#include "app/settings_paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <exception>

namespace lensorva {

void TForm1::Information1Click(QObject*)
{
    try {
        // A guide in the current folder wins, as the operator may keep their own there.
        const QString readme = FindReadme(QDir::currentPath(), ExecutablePath(FOptions));
        if (readme.isEmpty())
            return; // like a failed open: not reported
        const QUrl url = QUrl::fromLocalFile(readme);
        if (FOptions.OpenUrl)
            FOptions.OpenUrl(url);
        else
            QDesktopServices::openUrl(url);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

void TForm1::Help2Click(QObject*)
{
    try {
        ShowAboutBox();
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

void TForm1::ShowAboutBox()
{
    if (!FAboutUnit)
        FAboutUnit = std::make_shared<TAboutUnit>();
    // Freed when it closes, also when something inside throws.
    const auto box = std::make_unique<TAboutBox>(*FAboutUnit, FOptions, this);
    if (FOptions.RunAboutBox)
        FOptions.RunAboutBox(*box);
    else
        box->exec();
}

} // namespace lensorva
