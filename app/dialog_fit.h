// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace lensorva {

// Keeps every dialog of the program on its screen: one that would be larger than the
// screen's work area when it appears (a large scale factor, a small screen) is cut to
// it, frame included, and centred there, so its buttons stay reachable. Dialogs
// that fit are left where Qt puts them. Watches the whole application while it lives.
class TDialogScreenFit : public QObject {
    Q_OBJECT
public:
    explicit TDialogScreenFit(QObject* parent = nullptr);
    ~TDialogScreenFit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lensorva
