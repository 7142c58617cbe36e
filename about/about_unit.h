#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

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

    // Runs `work` on a new thread; the returned source asks it to stop.
    std::stop_source StartCheck(std::function<void(std::stop_token)> work);
    // A GUI-thread object that lives as long as the unit: results are queued to it.
    QObject* Receiver() const { return FReceiver.get(); }
    // Checks still running (tests wait for them).
    int RunningChecks() const;

private:
    struct Check {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    void ForgetFinished();

    std::unique_ptr<QObject> FReceiver;
    std::list<Check> FChecks;
};

} // namespace lensorva
