#pragma once

#include "platform/camera_controls.h"

#include <ostream>

namespace lensorva {

// Readable failure messages for control ranges.
inline void PrintTo(const ControlRange& r, std::ostream* os)
{
    *os << "{" << r.Min << ", " << r.Max << ", " << r.SteppingDelta << ", " << r.Default << ", " << r.CapsFlags
        << "}";
}

} // namespace lensorva
