// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/start_stop_key.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lensorva {

// The object is parented to the window and dies with it; the action belongs to this object.
StartStopKey::StartStopKey(QWidget& window, std::function<bool()> capturing, std::function<void()> start,
                           std::function<void()> stop)
    : QObject(&window), FWindow(window), FAction(new QAction(this))
{
    setObjectName(QStringLiteral("StartStopKey"));
    FAction->setObjectName(QStringLiteral("StartStopAction"));
    FAction->setShortcut(QKeySequence(Qt::Key_Space));
    // Capturing is asked at each press, so the one key alternates between stop and start.
    connect(FAction, &QAction::triggered, this,
            [capturing = std::move(capturing), start = std::move(start), stop = std::move(stop)] {
                if (capturing())
                    stop();
                else
                    start();
            });
    FWindow.addAction(FAction);
    // A key the focused widget wants is offered to the shortcuts first and travels up
    // to the window unless a widget claimed it: here the window claims it for them.
    FWindow.installEventFilter(this);
}

// Only a non-read-only plain text edit or rich text edit, a button, slider, combo box, line edit
// or spin box counts as wanting space; a read-only text view leaves it to the shortcut.
bool StartStopKey::UsesSpace(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

bool StartStopKey::eventFilter(QObject* watched, QEvent* event)
{
    // Only ShortcutOverride events reaching the window are examined; all others pass on unchanged.
    if (watched == &FWindow && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain space with a widget that uses it in focus is claimed. Accepting the event
        // gives the key to that widget, so the shortcut does not fire.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            UsesSpace(QApplication::focusWidget())) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lensorva
