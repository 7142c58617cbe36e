#include "camera/camera_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace lensorva {

TCameraComboBox::TCameraComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text must never become an entry, nor be completed into one.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int) { emit Change(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, &TCameraComboBox::onTextEdited);
}

void TCameraComboBox::ClearEntries()
{
    const QSignalBlocker blocker(this);
    const QString text = currentText();
    clear();
    setEditText(text);
}

void TCameraComboBox::onTextEdited(const QString& text)
{
    {
        const QSignalBlocker blocker(this);
        const int cursor = lineEdit()->cursorPosition();
        setCurrentIndex(-1);
        setEditText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    emit Change();
}

bool TCameraComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the text field is no choice of the operator (Qt would report it
    // as an activation, twice).
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace lensorva
