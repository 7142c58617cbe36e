// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace lensorva {

// Hands files and addresses to the desktop's opener (xdg-open) and learns whether it
// managed: Qt's own opener only starts it and never hears that it failed (no browser,
// no handler for the file).
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // `program`: the opener to run with the address as its one argument.
    explicit DesktopOpener(QString program = QStringLiteral("xdg-open"), QObject* parent = nullptr);
    // Openers still running are left to finish: a browser that one of them started
    // outlives the window.
    ~DesktopOpener() override;
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Runs the opener for `url` and returns at once. `failed` is called later, on this
    // object's thread, when the opener cannot be started (with -1) or ends with another
    // status than 0 (with that status; 128 when a signal ended it); never when it succeeds.
    void Open(const QUrl& url, std::function<void(int status)> failed);

private:
    QString FProgram;
};

} // namespace lensorva
