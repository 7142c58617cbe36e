// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_menu.h"

#include "view/full_screen_view.h"
#include "view/view_controller.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace lensorva {

QMenu& AddViewMenu(QMenuBar& bar, QAction* before, ViewController& view, FullScreenView& fullScreen)
{
    // The title is translated in the ViewController context, so it shares that class's
    // translations.
    auto* menu = new QMenu(QCoreApplication::translate("lensorva::ViewController", "&View"), &bar);
    menu->setObjectName(QStringLiteral("View1"));
    menu->addAction(&view.FitAction());
    menu->addAction(&fullScreen.ToggleAction());
    bar.insertMenu(before, menu);
    return *menu;
}

void AddZoomReadout(QStatusBar& bar, ViewController& view)
{
    auto* readout = new QToolButton(&bar);
    readout->setObjectName(QStringLiteral("StatusBar1Zoom"));
    readout->setAutoRaise(true);
    readout->setFocusPolicy(Qt::NoFocus);
    readout->setAccessibleName(QCoreApplication::translate("lensorva::ViewController", "Zoom"));
    readout->setMinimumWidth(70);
    // No taller than the bar's text sections, so the bar keeps its height.
    QLabel probe(QStringLiteral("100 %"));
    probe.setFont(bar.font());
    probe.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The probe label is never shown; it only measures a sunken panel's height in the bar's font.
    readout->setFixedHeight(probe.sizeHint().height());
    bar.addPermanentWidget(readout);
    // SetZoomReadout connects the click and shows the current zoom, so the readout is right at
    // once.
    view.SetZoomReadout(*readout);
}

} // namespace lensorva
