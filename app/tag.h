// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariant>

namespace lensorva {

// The integer tag that menu items, sliders and boxes carry (0 when never set).
inline int Tag(const QObject* object)
{
    return object ? object->property("Tag").toInt() : 0;
}

inline void SetTag(QObject* object, int tag)
{
    object->setProperty("Tag", tag);
}

} // namespace lensorva
