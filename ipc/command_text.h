// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace lensorva {

// Right-aligns text in a field of `width` characters, like printf's "%20s": longer
// text is never cut.
QString PadLeft(const QString& text, int width);

// True when a catalogue name contains the fragment (case-sensitive). An empty
// fragment matches nothing: a member "" must not set every control.
bool NameContains(const QString& name, const QString& fragment);

// The fragment of an auto key: the text after the first underscore when the text
// before it is "auto" in any case ("AUTO_Exposure" gives "Exposure"); nullopt otherwise.
std::optional<QString> AutoFragment(const QString& key);

// Equality ignoring the case of the ASCII letters only.
bool SameText(const QString& a, const QString& b);

// The folder part of a path: the text up to and including its last "/"; empty when
// there is none.
QString DirectoryPart(const QString& path);

} // namespace lensorva
