#pragma once

#include <QString>

#include <exception>

namespace lensorva {

// One log line for an error of the frame work: OpenCV's own description (not its
// long function signature), its lines joined and its "> " quoting dropped.
QString OneLineError(const std::exception& error);

} // namespace lensorva
