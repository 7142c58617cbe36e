// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace lensorva {

namespace {

// The frame the window system will draw, as far as it is known before the dialog is
// shown: that of the dialog's parent window, which has been framed by now.
QSize ExpectedFrame(const QWidget* dialog)
{
    const QWidget* framed = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (const QWindow* handle = framed ? framed->windowHandle() : nullptr; handle && handle->handle()) {
        const QMargins margins = handle->frameMargins();
        return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    }
    return {};
}

} // namespace

TDialogScreenFit::TDialogScreenFit(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TDialogScreenFit::~TDialogScreenFit()
{
    qApp->removeEventFilter(this);
}

bool TDialogScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect workArea = screen->availableGeometry();
    const QSize outer = dialog->size() + ExpectedFrame(dialog);
    if (outer.width() <= workArea.width() && outer.height() <= workArea.height())
        return false;
    // Cut to the work area less the frame to come, and centred there (a window's
    // position is that of its frame).
    const QSize frame = ExpectedFrame(dialog);
    const QSize inside = dialog->size().boundedTo(workArea.size() - frame).expandedTo(dialog->minimumSize());
    dialog->resize(inside);
    dialog->move(workArea.x() + std::max(0, (workArea.width() - inside.width() - frame.width()) / 2),
                 workArea.y() + std::max(0, (workArea.height() - inside.height() - frame.height()) / 2));
    return false;
}

} // namespace lensorva
