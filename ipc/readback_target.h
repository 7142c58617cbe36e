// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_listing.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lensorva {

// One entry of the camera list as a script sees it.
struct ListedCamera {
    int index = 0;
    QString name;
    QString identity;    // what kept values are filed under; empty when the camera has nothing that tells it apart
    QStringList formats; // the format list's item texts
    bool selected = false;
};

// What the read-back commands read: the bound camera's controls and the camera list.
class IReadbackTarget {
public:
    virtual ~IReadbackTarget() = default;
    // The bound camera's controls, read from the device now; nullopt when no camera is bound.
    virtual std::optional<std::vector<ListedControl>> Controls() = 0;
    virtual std::vector<ListedCamera> Cameras() = 0;
};

} // namespace lensorva
