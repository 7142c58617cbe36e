// SPDX-License-Identifier: GPL-3.0-or-later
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
    : QObject(window), FScroll(scroll), FPanel(panel), FAnimation(animation), FToggle(new QAction(window))
{
    FToggle->setObjectName(QStringLiteral("SidePanelToggle"));
    FToggle->setShortcut(QKeySequence(ToggleKey));
    FToggle->setShortcutContext(Qt::WindowShortcut);
    window->addAction(FToggle);
    connect(FToggle, &QAction::triggered, this, &TSidePanelControl::Toggle);
}

int TSidePanelControl::Target(QPoint global, QPoint client, int clientHeight)
{
    // The scroll area's width: its scroll bar, when it shows, counts as part of the panel.
    return FIntent.Target(global, client, FScroll->width(), clientHeight, [this] { return Dragging(); });
}

void TSidePanelControl::Toggle()
{
    if (FAnimation->isActive()) {
        FIntent.Toggle();
        Wake();
        return;
    }
    FPanel->resize(FPanel->width() > 0 ? 0 : SidePanelOpenWidth, FPanel->height());
}

void TSidePanelControl::TickDone(bool arrived)
{
    FQuietTicks = arrived ? FQuietTicks + 1 : 0;
    const int interval = FQuietTicks >= SidePanelTicksBeforeRest ? SidePanelRestTickMs : SidePanelTickMs;
    if (FAnimation->interval() != interval)
        FAnimation->setInterval(interval); // a stopped (pinned) animation stays stopped
}

void TSidePanelControl::Wake()
{
    FQuietTicks = 0;
    if (FAnimation->interval() != SidePanelTickMs)
        FAnimation->setInterval(SidePanelTickMs);
}

bool TSidePanelControl::Dragging() const
{
    // The panel's own scroll bar, the sliders of the rows and the lists' scroll bars.
    const auto sliders = FScroll->findChildren<QAbstractSlider*>();
    return std::any_of(sliders.begin(), sliders.end(),
                       [](const QAbstractSlider* slider) { return slider->isSliderDown(); });
}

void TSidePanelControl::FollowWidth(int width)
{
    if ((width == 0) == FFocusLocked)
        return;
    if (width == 0)
        LockFocus();
    else
        UnlockFocus();
}

void TSidePanelControl::LockFocus()
{
    FFocusLocked = true;
    QList<QWidget*> widgets = FScroll->findChildren<QWidget*>();
    widgets.prepend(FScroll);
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        widget->setProperty(kOwnFocusPolicy, static_cast<int>(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
    }
    // The focus goes on to the next widget outside the panel that takes it by Tab.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == FScroll || FScroll->isAncestorOf(focus)))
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
    FFocusLocked = false;
    QList<QWidget*> widgets = FScroll->findChildren<QWidget*>();
    widgets.prepend(FScroll);
    for (QWidget* widget : widgets) {
        const QVariant own = widget->property(kOwnFocusPolicy);
        if (!own.isValid())
            continue;
        widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(own.toInt()));
        widget->setProperty(kOwnFocusPolicy, QVariant());
    }
}

} // namespace lensorva
