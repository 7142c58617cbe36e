// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

class IniFile;

// "Hold Kept Values": Settings.ini [Controls] Hold=1; off when absent. The window and
// the background keeper read the same key.
bool ReadHoldSetting(const IniFile& ini);
void WriteHoldSetting(IniFile& ini, bool hold);

} // namespace lensorva
