#include "app/log_memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace lensorva {

TLogMemo::TLogMemo(QWidget* parent) : QPlainTextEdit(parent)
{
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
    pending_.push_back(line);
    // The document would drop the oldest lines anyway.
    if (pending_.size() > static_cast<size_t>(MaximumLines))
        pending_.pop_front();
    bringIntoView_ = bringIntoView_ || shown;
    if (!window()->isVisible()) {
        FlushPendingLines();
        return;
    }
    if (!CanBeSeen() || flushPosted_)
        return;
    flushPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        flushPosted_ = false;
        RevealPendingLines();
    });
}

bool TLogMemo::CanBeSeen() const
{
    return isVisible() && !visibleRegion().isEmpty();
}

void TLogMemo::RevealPendingLines()
{
    if (!pending_.empty() && CanBeSeen())
        FlushPendingLines();
}

void TLogMemo::FlushPendingLines()
{
    if (pending_.empty())
        return;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : pending_) {
        cursor.insertBlock();
        cursor.insertText(line);
    }
    cursor.endEditBlock();
    pending_.clear();

    if (bringIntoView_) {
        // The caret at the start of the newest line: scrolled down to it and fully left.
        setTextCursor(QTextCursor(document()->lastBlock()));
        ensureCursorVisible();
        vertical->setValue(vertical->maximum());
        horizontal->setValue(horizontal->minimum());
    } else {
        vertical->setValue(top);
        horizontal->setValue(left);
    }
    bringIntoView_ = false;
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
