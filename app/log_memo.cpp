// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/log_memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace lensorva {

TLogMemo::TLogMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // The document itself discards its oldest blocks beyond MaximumLines, and with undo off, the
    // inserted log text keeps no undo history.
    setMaximumBlockCount(MaximumLines);
    setUndoRedoEnabled(false);
}

void TLogMemo::AppendShownLine(const QString& line)
{
    Append(line, true);
}

void TLogMemo::AppendRawLine(const QString& line)
{
    Append(line, false);
}

void TLogMemo::Append(const QString& line, bool shown)
{
    FPending.push_back(line);
    // The document would drop the oldest lines anyway.
    if (FPending.size() > static_cast<size_t>(MaximumLines))
        FPending.pop_front();
    // One shown line among the waiting ones is enough to bring the newest line into view at the
    // next flush.
    FBringIntoView = FBringIntoView || shown;
    // While the window is not visible, each line is flushed at once instead of being batched.
    if (!window()->isVisible()) {
        FlushPendingLines();
        return;
    }
    // Lines wait while the pane cannot be seen, until showEvent or resizeEvent reveals them, or
    // while a posted flush will take them along.
    if (!CanBeSeen() || FFlushPosted)
        return;
    FFlushPosted = true;
    // A zero-delay timer fires after the current pass of the event loop, so every line appended in
    // that pass lands in one flush. The flag is cleared first, and visibility is checked again
    // there.
    QTimer::singleShot(0, this, [this] {
        FFlushPosted = false;
        RevealPendingLines();
    });
}

bool TLogMemo::CanBeSeen() const
{
    // A visible widget can still be clipped away entirely, and an empty visible region counts as
    // unseen.
    return isVisible() && !visibleRegion().isEmpty();
}

void TLogMemo::RevealPendingLines()
{
    if (!FPending.empty() && CanBeSeen())
        FlushPendingLines();
}

void TLogMemo::FlushPendingLines()
{
    if (FPending.empty())
        return;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // The scroll positions are read before inserting, since inserting text moves them.
    const int top = vertical->value();
    const int left = horizontal->value();

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : FPending) {
        cursor.insertBlock();
        cursor.insertText(line);
    }
    cursor.endEditBlock();
    FPending.clear();

    if (FBringIntoView) {
        // The caret at the start of the newest line: scrolled down to it and fully left.
        setTextCursor(QTextCursor(document()->lastBlock()));
        ensureCursorVisible();
        // After ensureCursorVisible, the vertical bar goes to its maximum and the horizontal bar
        // to its minimum, so the start of a wide newest line shows.
        vertical->setValue(vertical->maximum());
        horizontal->setValue(horizontal->minimum());
    } else {
        vertical->setValue(top);
        horizontal->setValue(left);
    }
    FBringIntoView = false;
}

void TLogMemo::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    RevealPendingLines();
}

void TLogMemo::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    RevealPendingLines();
}

} // namespace lensorva
