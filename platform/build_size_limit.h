// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How large a release build may be. The update download refuses a larger build (its
// [Update] MaxBuildMiB setting defaults to this) and lensorva-sign signs nothing larger,
// so the publisher learns of a build the program would refuse before it is published.
// No Qt here: the signing tool uses it too.

#include <cstdint>

namespace lensorva {

inline constexpr int kDefaultMaxBuildMiB = 512;
inline constexpr std::int64_t kDefaultMaxBuildBytes = std::int64_t{kDefaultMaxBuildMiB} * 1024 * 1024;

} // namespace lensorva
