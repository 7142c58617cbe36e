// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <gtest/gtest.h>

namespace lensorva::test {

// A named part of a window (a widget, an action, a controller), found the way Qt
// finds children; fails the test when it is missing.
template <class T> T& Part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no part named " << name;
    return *found;
}

// The one part of that type (controllers are one per window).
template <class T> T& Part(const QObject& window)
{
    T* found = window.findChild<T*>();
    if (!found)
        ADD_FAILURE() << "no part of the requested type";
    return *found;
}

} // namespace lensorva::test
