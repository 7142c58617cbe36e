#include "app/side_panel_control.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace lensorva {

namespace {

// Where a widget keeps its own focus policy while the closed panel has taken it away.
constexpr char kOwnFocusPolicy[] = "OwnFocusPolicy";

} // namespace

TSidePanelControl::TSidePanelControl(QWidget* window, QScrollArea* scroll, QWidget* panel, QTimer* animation)
    : QObject(window), scroll_(scroll), panel_(panel), animation_(animation), toggle_(new QAction(window))
{
    toggle_->setObjectName(QStringLiteral("SidePanelToggle"));
    toggle_->setShortcut(QKeySequence(ToggleKey));
    toggle_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(toggle_);
    connect(toggle_, &QAction::triggered, this, &TSidePanelControl::Toggle);
}

int TSidePanelControl::Target(QPoint global, QPoint client, int clientHeight)
{
    // The scroll area's width: its scroll bar, when it shows, counts as part of the panel.
    return intent_.Target(global, client, scroll_->width(), clientHeight, [this] { return Dragging(); });
}

void TSidePanelControl::Toggle()
{
    if (animation_->isActive()) {
        intent_.Toggle();
        Wake();
        return;
    }
    panel_->resize(panel_->width() > 0 ? 0 : SidePanelOpenWidth, panel_->height());
}

void TSidePanelControl::TickDone(bool arrived)
{
    quietTicks_ = arrived ? quietTicks_ + 1 : 0;
    const int interval = quietTicks_ >= SidePanelTicksBeforeRest ? SidePanelRestTickMs : SidePanelTickMs;
    if (animation_->interval() != interval)
        animation_->setInterval(interval); // a stopped (pinned) animation stays stopped
}

void TSidePanelControl::Wake()
{
    quietTicks_ = 0;
    if (animation_->interval() != SidePanelTickMs)
        animation_->setInterval(SidePanelTickMs);
}

bool TSidePanelControl::Dragging() const
{
    // The panel's own scroll bar, the sliders of the rows and the lists' scroll bars.
    const auto sliders = scroll_->findChildren<QAbstractSlider*>();
    return std::any_of(sliders.begin(), sliders.end(), [](const QAbstractSlider* slider) { return slider->isSliderDown(); });
}

void TSidePanelControl::FollowWidth(int width)
{
    if ((width == 0) == focusLocked_)
        return;
    if (width == 0)
        LockFocus();
    else
        UnlockFocus();
}

void TSidePanelControl::LockFocus()
{
    focusLocked_ = true;
    QList<QWidget*> widgets = scroll_->findChildren<QWidget*>();
    widgets.prepend(scroll_);
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        widget->setProperty(kOwnFocusPolicy, static_cast<int>(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
    }
    // The focus goes on to the next widget outside the panel that takes it by Tab.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == scroll_ || scroll_->isAncestorOf(focus)))
        return;
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(focus->window()) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    focus->clearFocus();
}

void TSidePanelControl::UnlockFocus()
{
    focusLocked_ = false;
    QList<QWidget*> widgets = scroll_->findChildren<QWidget*>();
    widgets.prepend(scroll_);
    for (QWidget* widget : widgets) {
        const QVariant own = widget->property(kOwnFocusPolicy);
        if (!own.isValid())
            continue;
        widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(own.toInt()));
        widget->setProperty(kOwnFocusPolicy, QVariant());
    }
}

} // namespace lensorva
