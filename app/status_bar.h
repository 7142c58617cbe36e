// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/status_panels.h"

#include <QStatusBar>

#include <array>

class QLabel;

namespace lensorva {

// A status bar of text sections addressed by index: fixed widths, the last one
// taking the rest of the bar.
class TStatusBar : public QStatusBar, public IStatusPanels {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    void SetPanelText(int index, const QString& text) override;
    QString PanelText(int index) const override;
    void SetFrameRateText(const QString& text) override;
    int PanelWidth(int index) const;
    // Widens a fixed section (never below its designed width) so that `widest`, the
    // longest text it shows, reads whole; its width then stays, whatever it shows.
    void FitPanelTo(int index, const QString& widest);

    static constexpr int PanelCount = 3;

private:
    std::array<QLabel*, PanelCount> FPanels{};
    QLabel* FFrameRate = nullptr; // after the sections, at the bar's end
};

} // namespace lensorva
