// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/about_options.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace lensorva {

class DesktopOpener;
class TAboutUnit;

// The Help menu's two entries: the user guide and the About box with its update
// check. Owns the About texts and the running checks for the window's lifetime.
class AboutController {
public:
    // `window` parents each About box; `reportError` shows what a menu entry failed with.
    AboutController(QWidget& window, AboutOptions options, std::function<void(const QString&)> reportError);
    ~AboutController();
    AboutController(const AboutController&) = delete;
    AboutController& operator=(const AboutController&) = delete;

    // Opens the user guide, when there is one; an error is reported, not thrown.
    void OpenUserGuide();
    // Shows a new About box modally and frees it when it closes, also when it throws.
    void ShowAboutBox();
    // ShowAboutBox for a menu entry: an error is reported, not thrown.
    void ShowAboutBoxReportingErrors();

    // The texts and checks that outlive each box (tests look at them).
    const TAboutUnit& Unit() const { return *FUnit; }

private:
    QWidget& FWindow;
    AboutOptions FOptions;
    std::function<void(const QString&)> FReportError;
    std::unique_ptr<TAboutUnit> FUnit;
    std::unique_ptr<DesktopOpener> FOpener;
};

} // namespace lensorva
