// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lensorva {

// Text that the update server sends is shown to the operator only through these:
// a server must not be able to disguise a name ("\u202egnp.sh" drawn as "hs.png")
// or break a question into lines of its own.

// `text` with every control character, bidirectional control and invisible
// formatting character written as a visible escape ("\u202E", "\u000A").
QString DisplayText(const QString& text);

// True for a name the program will give a downloaded build: not blank, one file
// name (no "/", not "." or ".."), no control character and no line break.
bool IsAcceptableBuildName(const QString& name);

// True for an absolute http or https address with a host; the only addresses from
// the server that are handed to the desktop's opener.
bool IsWebAddress(const QString& text);

} // namespace lensorva
