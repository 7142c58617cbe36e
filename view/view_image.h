#pragma once

#include <QImage>
#include <QWidget>

namespace lensorva {

// The live view: shows its picture stretched to its own size.
class TViewImage : public QWidget {
    Q_OBJECT
public:
    explicit TViewImage(QWidget* parent = nullptr);

    // The 24-bit picture; callers that change it in place call `update()`.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace lensorva
