// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/owned_thread_group.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace lensorva {

// The About unit's texts; they outlive each About box and keep what the last
// update check stored for the rest of the process.
struct TAboutTexts {
    QString AppShortName;
    QString LocalVersion;
    QString UpdateBaseURL;
    QString IndexFileName;
    QString IndexFilePath;
    QString UpdateFileName;
    QString OnlineVersion;
    QString OnlineWebsite;
    QString UpdateStatus;
};

// Owns the texts and the update checks' threads, one per opening of the About box.
// A check outlives the box that started it; destroying the unit stops the checks
// still running and waits for them.
class TAboutUnit {
public:
    TAboutUnit();
    ~TAboutUnit();
    TAboutUnit(const TAboutUnit&) = delete;
    TAboutUnit& operator=(const TAboutUnit&) = delete;

    TAboutTexts Texts;

    // Runs `work` on a new thread; the returned source asks it to stop. Throws
    // std::system_error when no thread can be created.
    std::stop_source StartCheck(std::function<void(std::stop_token)> work);
    // A GUI-thread object that lives as long as the unit: results are queued to it.
    QObject* Receiver() const { return FReceiver.get(); }
    // Checks still running (tests wait for them).
    int RunningChecks() const;

private:
    std::unique_ptr<QObject> FReceiver;
    // Declared after the receiver: the checks are joined before it goes, so no
    // result is queued to a dead object; results already queued die with it.
    OwnedThreadGroup FChecks;
};

} // namespace lensorva
