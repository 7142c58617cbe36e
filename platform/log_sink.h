// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lensorva {

// Where a feature reports to the operator: the window's log and its message box.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    // A line with the time and the "[IPC]" tag, brought into view.
    virtual void AddLog(const QString& Msg) = 0;
    // A line as it stands: no time, no tag, no scrolling.
    virtual void AppendRawLog(const QString& Line) = 0;
    // An operator message that waits for OK.
    virtual void ShowMessage(const QString& Text) = 0;
};

} // namespace lensorva
