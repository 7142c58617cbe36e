// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <QString>

#include <ostream>

// Readable failure messages for the program's values.

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace lensorva {

// Kept in namespace lensorva so that gtest finds it through argument-dependent lookup next to
// ControlRange and prints the five fields in order.
inline void PrintTo(const ControlRange& r, std::ostream* os)
{
    *os << "{" << r.Min << ", " << r.Max << ", " << r.SteppingDelta << ", " << r.Default << ", " << r.CapsFlags << "}";
}

// Any Flags value other than exactly ControlFlagAuto, combined flags included, prints as manual.
inline void PrintTo(const ControlState& s, std::ostream* os)
{
    *os << "{" << s.Value << (s.Flags == ControlFlagAuto ? " auto}" : " manual}");
}

} // namespace lensorva
