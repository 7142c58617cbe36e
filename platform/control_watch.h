// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace lensorva {

// Tells when a catalogue control of one camera changed without a write through the
// watched control groups: another program set it, or the camera itself did (an auto
// mode at work). Reports on the thread that made it; sleeps while nothing changes.
class IControlWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IControlWatch() override = default;

signals:
    // The control's group says what it holds now.
    void Changed(bool cameraControl, int property);
};

} // namespace lensorva
