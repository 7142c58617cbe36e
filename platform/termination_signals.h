// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/unique_fd.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace lensorva {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so a
// logout or `kill` closes the window the normal way (settings saved, capture
// stopped, socket removed) instead of ending the process mid-flight.
// Call `Block()` before any thread starts (threads inherit the blocked signal
// mask, Qt's own included), then `Install()` once the application object exists.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Keeps the signals from ending the process; false when they cannot be blocked.
    static bool Block();
    // nullptr when the signals cannot be read (they are then unblocked again and
    // keep their default action).
    static std::unique_ptr<TerminationSignals> Install();
    ~TerminationSignals() override;

signals:
    void Requested(int signalNumber);

private:
    explicit TerminationSignals(platform::UniqueFd fd);
    void ReadSignal();

    platform::UniqueFd FFd;
    QSocketNotifier* FNotifier;
};

} // namespace lensorva
