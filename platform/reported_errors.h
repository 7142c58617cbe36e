// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/log_sink.h"

#include <exception>

namespace lensorva {

// Runs an operator's handler reached from a Qt signal: an error becomes a message
// to the operator instead of escaping into Qt's event loop.
template <typename Handler> void RunReportingErrors(ILogSink& log, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        log.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        log.ShowMessage(QStringLiteral("Unknown error"));
    }
}

} // namespace lensorva
