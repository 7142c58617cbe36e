// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

#include <deque>

namespace lensorva {

// The event log's pane. It keeps the newest lines only, so a program driven by a
// script for days does not grow without bound. Lines reach the document in one
// edit block per pass of the event loop (one remote request's lines together),
// and lines appended while the pane cannot be seen (the side panel closed) wait
// until it can: a log nobody sees costs no text layout. Before the window is
// first shown, lines are written at once.
class TLogMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaximumLines = 10000;

    explicit TLogMemo(QWidget* parent = nullptr);

    // A line brought into view: the caret goes to its first character, so the
    // time at its start is visible however long the line is.
    void AppendShownLine(const QString& line);
    // A line appended as it stands: the operator's scroll position stays.
    void AppendRawLine(const QString& line);

    // Writes the waiting lines now, whether the pane can be seen or not.
    void FlushPendingLines();
    // Writes the waiting lines if the pane can now be seen (after the panel moved).
    void RevealPendingLines();
    int PendingLineCount() const { return static_cast<int>(FPending.size()); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Append(const QString& line, bool shown);
    bool CanBeSeen() const;

    std::deque<QString> FPending;
    bool FBringIntoView = false; // a waiting line came from AddLog
    bool FFlushPosted = false;
};

} // namespace lensorva
