// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"

#include <QLabel>

#include <algorithm>

namespace lensorva {

namespace {
// Designed widths in pixels of the three sections, by index. The first two are fixed widths that
// FitPanelTo may only raise; the last one is a minimum, since that section stretches.
constexpr std::array<int, TStatusBar::PanelCount> kPanelWidths = {100, 100, 50};
}

// Sections are added left to right, so index 0 is leftmost. The frame-rate label is added last as
// a permanent widget, which keeps it at the bar's right end, after every section.
TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The last section takes the rest of the bar: it carries the control
        // feedback, which its designed width of 50 would cut to a few letters.
        if (i + 1 < PanelCount) {
            label->setFixedWidth(kPanelWidths[static_cast<size_t>(i)]);
            addWidget(label);
        } else {
            label->setMinimumWidth(kPanelWidths[static_cast<size_t>(i)]);
            addWidget(label, 1);
        }
        // Each label has this bar as its Qt parent, which owns it. FPanels only keeps the pointers
        // for lookup by index.
        FPanels[static_cast<size_t>(i)] = label;
    }
    FFrameRate = new QLabel(this);
    FFrameRate->setObjectName(QStringLiteral("StatusBar1FrameRate"));
    FFrameRate->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FFrameRate->setMinimumWidth(70);
    addPermanentWidget(FFrameRate);
}

void TStatusBar::SetFrameRateText(const QString& text)
{
    FFrameRate->setText(text);
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    // An index outside 0..PanelCount-1 is ignored without notice, so callers need no bounds check
    // of their own.
    if (index >= 0 && index < PanelCount)
        FPanels[static_cast<size_t>(index)]->setText(text);
}

QString TStatusBar::PanelText(int index) const
{
    // An out-of-range index reads as an empty string rather than failing.
    return index >= 0 && index < PanelCount ? FPanels[static_cast<size_t>(index)]->text() : QString();
}

void TStatusBar::FitPanelTo(int index, const QString& widest)
{
    // Only fixed sections can be fitted. With three sections, only indexes 0 and 1 pass; the last
    // one stretches anyway, and negative indexes are rejected.
    if (index < 0 || index + 1 >= PanelCount)
        return;
    QLabel* panel = FPanels[static_cast<size_t>(index)];
    const QMargins margins = panel->contentsMargins();
    // The needed width is the text's advance plus the left and right contents margins, plus the
    // label margin on both sides, plus one average character of slack. For example, a 140 px text
    // with no margins and a 7 px average character needs 147, and max(100, 147) gives 147.
    const int needed = panel->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() +
                       2 * panel->margin() + panel->fontMetrics().averageCharWidth();
    panel->setFixedWidth(std::max(kPanelWidths[static_cast<size_t>(index)], needed));
}

int TStatusBar::PanelWidth(int index) const
{
    // This is the label's present width on screen, not its designed one. It is 0 for an index out
    // of range.
    return index >= 0 && index < PanelCount ? FPanels[static_cast<size_t>(index)]->width() : 0;
}

} // namespace lensorva
