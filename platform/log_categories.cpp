// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log_categories.h"

namespace lensorva {

// Below warnings nothing is shown unless the rules ask for it.
Q_LOGGING_CATEGORY(lcCamera, "lensorva.camera", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCapture, "lensorva.capture", QtWarningMsg)
Q_LOGGING_CATEGORY(lcIpc, "lensorva.ipc", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "lensorva.update", QtWarningMsg)

void CategoryLogSink::AddLog(const QString& Msg)
{
    qCDebug(FCategory).noquote() << Msg;
    FSink.AddLog(Msg);
}

void CategoryLogSink::AppendRawLog(const QString& Line)
{
    qCDebug(FCategory).noquote() << Line;
    FSink.AppendRawLog(Line);
}

void CategoryLogSink::ShowMessage(const QString& Text)
{
    // Before the message box, which waits for the operator.
    qCInfo(FCategory).noquote() << Text;
    FSink.ShowMessage(Text);
}

} // namespace lensorva
