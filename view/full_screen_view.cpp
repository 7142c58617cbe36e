#include "view/full_screen_view.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lensorva {

FullScreenView::FullScreenView(QWidget& window, QScrollArea& box, std::function<void()> relayout)
    : QObject(&window), window_(window), box_(box), relayout_(std::move(relayout))
{
    setObjectName(QStringLiteral("FullScreenView"));
    auto* toggle = new QAction(this);
    toggle->setObjectName(QStringLiteral("FullScreenViewAction"));
    toggle->setShortcut(QKeySequence(Qt::Key_F11));
    connect(toggle, &QAction::triggered, this, &FullScreenView::Toggle);
    window_.addAction(toggle);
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
    homeParent_ = box_.parentWidget();
    homeGeometry_ = box_.geometry();
    screen_ = new QWidget(nullptr, Qt::Window);
    screen_->setObjectName(QStringLiteral("FullScreenViewWindow"));
    screen_->setWindowTitle(window_.windowTitle());
    screen_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&box_);
    auto* leave = new QAction(screen_);
    leave->setObjectName(QStringLiteral("LeaveFullScreenViewAction"));
    leave->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape)});
    connect(leave, &QAction::triggered, this, &FullScreenView::Leave, Qt::QueuedConnection);
    screen_->addAction(leave);
    // Closing that window by the window manager also brings the view back.
    screen_->installEventFilter(this);
    screen_->showFullScreen();
    screen_->activateWindow();
    emit Changed(true);
}

void FullScreenView::Leave()
{
    if (!Active())
        return;
    QWidget* screen = screen_;
    screen_ = nullptr;
    screen->removeEventFilter(this);
    if (homeParent_) {
        box_.setParent(homeParent_);
        box_.setGeometry(homeGeometry_);
        box_.show();
    }
    delete screen;
    if (relayout_)
        relayout_();
    window_.activateWindow();
    emit Changed(false);
}

bool FullScreenView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen_ && event->type() == QEvent::Close) {
        event->ignore();
        QMetaObject::invokeMethod(this, &FullScreenView::Leave, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lensorva
