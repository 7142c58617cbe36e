// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>

namespace lensorva::test {

// Writes `text` to `name` inside `dir` and returns the file's path.
std::string WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& text);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

} // namespace lensorva::test
