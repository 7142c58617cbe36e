#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

namespace lensorva {

// A status bar of text sections addressed by index: fixed widths, the last one
// taking the rest of the bar.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    int panelWidth(int index) const;

    static constexpr int PanelCount = 3;

private:
    std::array<QLabel*, PanelCount> panels_{};
};

} // namespace lensorva
