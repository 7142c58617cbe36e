// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lensorva {

// The status bar's text sections, addressed by index (0: coordinates, 1: frame
// interval or tick count, 2: zoom or the last control written).
class IStatusPanels {
public:
    virtual ~IStatusPanels() = default;
    virtual void SetPanelText(int index, const QString& text) = 0;
    virtual QString PanelText(int index) const = 0;
    // The measured frames per second ("30.0 fps") at the bar's end; empty clears it.
    virtual void SetFrameRateText(const QString& text) { (void)text; }
};

} // namespace lensorva
