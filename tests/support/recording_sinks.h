// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/log_sink.h"
#include "platform/status_panels.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace lensorva::test {

// What a feature tells the operator, kept for the test: each kind in its own list, and
// all of them in one ordered record ("log: ...", "raw: ...", "message: ..."). The record
// may be a list of the test's own, so that other events it notes there show in order.
class RecordingLog : public ILogSink {
public:
    RecordingLog() : lines(ownLines_) { }
    // `rawPrefix` marks raw lines in the record (empty: the line as it stands).
    explicit RecordingLog(QStringList& record, QString rawPrefix = QStringLiteral("raw: "))
        : lines(record), rawPrefix_(std::move(rawPrefix))
    {
    }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    void AddLog(const QString& Msg) override
    {
        added << Msg;
        lines << QStringLiteral("log: ") + Msg;
    }
    void AppendRawLog(const QString& Line) override
    {
        raw << Line;
        lines << rawPrefix_ + Line;
    }
    void ShowMessage(const QString& Text) override
    {
        shown << Text;
        lines << QStringLiteral("message: ") + Text;
    }

    QStringList added; // AddLog
    QStringList raw;   // AppendRawLog
    QStringList shown; // ShowMessage
    QStringList& lines;

private:
    QStringList ownLines_;
    QString rawPrefix_ = QStringLiteral("raw: ");
};

// The status bar's three sections.
class RecordingStatus : public IStatusPanels {
public:
    void SetPanelText(int index, const QString& text) override { texts.at(static_cast<size_t>(index)) = text; }
    QString PanelText(int index) const override { return texts.at(static_cast<size_t>(index)); }
    std::array<QString, 3> texts;
};

} // namespace lensorva::test
