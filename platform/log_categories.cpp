#include "platform/log_categories.h"

namespace lensorva {

// Below warnings nothing is shown unless the rules ask for it.
Q_LOGGING_CATEGORY(lcCamera, "lensorva.camera", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCapture, "lensorva.capture", QtWarningMsg)
Q_LOGGING_CATEGORY(lcIpc, "lensorva.ipc", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "lensorva.update", QtWarningMsg)

void CategoryLogSink::AddLog(const QString& Msg)
{
    qCDebug(category_).noquote() << Msg;
    sink_.AddLog(Msg);
}

void CategoryLogSink::AppendRawLog(const QString& Line)
{
    qCDebug(category_).noquote() << Line;
    sink_.AppendRawLog(Line);
}

void CategoryLogSink::ShowMessage(const QString& Text)
{
    // Before the message box, which waits for the operator.
    qCInfo(category_).noquote() << Text;
    sink_.ShowMessage(Text);
}

} // namespace lensorva
