// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace lensorva {

class TViewImage;

// The focus peaking marks over the view: a child of the view that covers it, drawn at
// the view's zoom and never part of the picture (saving, copying and the socket see the
// picture only). Mouse events pass through to the view.
class TFocusPeakingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TFocusPeakingOverlay(TViewImage& view);

    // Marks for the picture the view shows now; `marks` receives the previous ones,
    // so the frame work can reuse their storage.
    void SwapMarks(QImage& marks);
    void ClearMarks();
    // The marks drawn while the view still shows the picture they were made for.
    const QImage& Marks() const { return FMarks; }
    bool MarksCurrent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TViewImage& FView;
    QImage FMarks;
    qint64 FPictureKey = 0; // the view's picture the marks belong to
};

} // namespace lensorva
