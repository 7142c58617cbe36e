// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

namespace lensorva {

// An error that ends a remote command; the client receives "Exception: " + its message.
class TCommandError : public std::runtime_error {
public:
    explicit TCommandError(const QString& message) : std::runtime_error(message.toStdString()) { }
};

} // namespace lensorva
