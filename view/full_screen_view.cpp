// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/full_screen_view.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lensorva {

// Parented to the window, so it is destroyed with it, and its destructor first brings the view
// back.
FullScreenView::FullScreenView(QWidget& window, QScrollArea& box, std::function<void()> relayout)
    : QObject(&window), FWindow(window), FBox(box), FRelayout(std::move(relayout))
{
    setObjectName(QStringLiteral("FullScreenView"));
    FToggle = new QAction(tr("F&ull Screen"), this);
    FToggle->setObjectName(QStringLiteral("FullScreenViewAction"));
    FToggle->setShortcut(QKeySequence(Qt::Key_F11));
    FToggle->setToolTip(tr("Show the picture alone on the whole screen (F11 or Esc: back)"));
    connect(FToggle, &QAction::triggered, this, &FullScreenView::Toggle);
    // Added to the window, so F11 works there even when the action is in no menu.
    FWindow.addAction(FToggle);
}

FullScreenView::~FullScreenView()
{
    Leave();
}

void FullScreenView::Toggle()
{
    if (Active())
        Leave();
    else
        Enter();
}

void FullScreenView::Enter()
{
    if (Active())
        return;
    // Kept for Leave; through the QPointer a parent deleted meanwhile reads as null, and Leave
    // then leaves the box where it is.
    FHomeParent = FBox.parentWidget();
    FHomeGeometry = FBox.geometry();
    // No parent makes it a top-level window that can fill the screen on its own.
    FScreen = new QWidget(nullptr, Qt::Window);
    FScreen->setObjectName(QStringLiteral("FullScreenViewWindow"));
    FScreen->setWindowTitle(FWindow.windowTitle());
    // Closing must not delete it: Leave deletes it itself after taking the box back.
    FScreen->setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette black = FScreen->palette();
    black.setColor(QPalette::Window, Qt::black);
    FScreen->setPalette(black);
    auto* layout = new QVBoxLayout(FScreen);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the box to this layout reparents it into the screen window.
    layout->addWidget(&FBox);
    auto* leave = new QAction(FScreen);
    leave->setObjectName(QStringLiteral("LeaveFullScreenViewAction"));
    // The window's own F11 action does not reach this separate top-level window, so it gets both
    // keys itself.
    leave->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape)});
    // Queued, because Leave deletes the screen window and with it this action, which must not
    // happen while the action is still handling its trigger.
    connect(leave, &QAction::triggered, this, &FullScreenView::Leave, Qt::QueuedConnection);
    FScreen->addAction(leave);
    // Closing that window by the window manager also brings the view back.
    FScreen->installEventFilter(this);
    FScreen->showFullScreen();
    FScreen->activateWindow();
    emit Changed(true);
}

void FullScreenView::Leave()
{
    if (!Active())
        return;
    // Cleared first, so Active is false from here on and a second Leave, such as a queued one from
    // a close, returns at once.
    QWidget* screen = FScreen;
    FScreen = nullptr;
    // Removed before the deletion, so the events of destroying the window no longer pass through
    // eventFilter.
    screen->removeEventFilter(this);
    if (FHomeParent) {
        // The box must leave the screen window before the delete below, or it would be deleted
        // with it as a child.
        FBox.setParent(FHomeParent);
        FBox.setGeometry(FHomeGeometry);
        FBox.show();
    }
    delete screen;
    // Runs only once the box is back in the window, so the layout sees it.
    if (FRelayout)
        FRelayout();
    FWindow.activateWindow();
    emit Changed(false);
}

bool FullScreenView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FScreen && event->type() == QEvent::Close) {
        // The close is refused so that the window is not closed by the window manager; the queued
        // Leave deletes it after this event has been handled.
        event->ignore();
        QMetaObject::invokeMethod(this, &FullScreenView::Leave, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lensorva
