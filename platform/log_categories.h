// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/log_sink.h"

#include <QLoggingCategory>

namespace lensorva {

// What the window's log and messages say, also on standard error for a problem report:
// QT_LOGGING_RULES="lensorva.*=true" shows every category (off unless enabled).
//   lensorva.camera   camera and format lists, hot-plug, controls, kept values, the preset
//   lensorva.capture  capture start and stop, the frame work, frame rates, the stream's messages
//   lensorva.ipc      the local socket and its requests
//   lensorva.update   the About box's update check and download
// Log lines are debug messages, operator messages info messages.
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
Q_DECLARE_LOGGING_CATEGORY(lcIpc)
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

// The log sink a feature is given: each line and message goes to the window's sink and to
// the feature's category, so where a line came from decides its category.
class CategoryLogSink final : public ILogSink {
public:
    using Category = const QLoggingCategory& (*)();

    CategoryLogSink(ILogSink& sink, Category category) : FSink(sink), FCategory(category) { }

    void AddLog(const QString& Msg) override;
    void AppendRawLog(const QString& Line) override;
    void ShowMessage(const QString& Text) override;

private:
    ILogSink& FSink;
    Category FCategory;
};

} // namespace lensorva
