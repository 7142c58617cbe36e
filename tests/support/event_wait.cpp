// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace lensorva::test {

// The condition is tested before each round. After the deadline it is tested once more, so a
// condition that became true during the last round is still reported. Each round handles events
// for at most 10 ms, then sleeps 5 ms.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Unlike WaitUntil, this has no early exit: it keeps handling events in the same 10 ms and 5 ms
// rounds until the deadline passes.
void ProcessEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace lensorva::test
