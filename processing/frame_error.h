// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace lensorva {

// One log line for an error of the frame work: OpenCV's own description (not its
// long function signature), its lines joined and its "> " quoting dropped.
QString OneLineError(const std::exception& error);

// The same line for the exception being handled (call it only inside a catch block);
// "unknown error" for one that is no std::exception.
QString CurrentOneLineError();

} // namespace lensorva
