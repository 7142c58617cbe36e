// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace lensorva {

// Reports camera arrivals and removals on the thread that created it.
class IDeviceMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDeviceMonitor() override = default;

signals:
    void DeviceArrived();
    void DeviceRemoved();
};

} // namespace lensorva
