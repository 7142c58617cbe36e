#include "app/status_bar.h"

#include <QLabel>

namespace lensorva {

namespace {
constexpr std::array<int, TStatusBar::PanelCount> kPanelWidths = {100, 100, 50};
}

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
        panels_[static_cast<size_t>(i)] = label;
    }
    frameRate_ = new QLabel(this);
    frameRate_->setObjectName(QStringLiteral("StatusBar1FrameRate"));
    frameRate_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frameRate_->setMinimumWidth(70);
    addPermanentWidget(frameRate_);
}

void TStatusBar::setFrameRateText(const QString& text)
{
    frameRate_->setText(text);
}

void TStatusBar::setPanelText(int index, const QString& text)
{
    if (index >= 0 && index < PanelCount)
        panels_[static_cast<size_t>(index)]->setText(text);
}

QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < PanelCount ? panels_[static_cast<size_t>(index)]->text() : QString();
}

int TStatusBar::panelWidth(int index) const
{
    return index >= 0 && index < PanelCount ? panels_[static_cast<size_t>(index)]->width() : 0;
}

} // namespace lensorva
