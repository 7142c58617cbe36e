#pragma once

#include "platform/log_sink.h"

#include <exception>

namespace lensorva {

// Runs an operator's action: an error becomes a message to the operator instead of
// escaping into Qt's event loop.
template <typename Action>
void RunReportingErrors(ILogSink& log, Action&& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        log.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        log.ShowMessage(QStringLiteral("Unknown error"));
    }
}

} // namespace lensorva
