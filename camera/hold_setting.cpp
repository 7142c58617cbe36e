// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/hold_setting.h"

#include "platform/ini_file.h"

namespace lensorva {

namespace {

const QString kSection = QStringLiteral("Controls");
const QString kKey = QStringLiteral("Hold");

} // namespace

bool ReadHoldSetting(const IniFile& ini)
{
    // Only exactly 1 means on; a missing key reads as 0, and any other value is off.
    return ini.ReadInteger(kSection, kKey, 0) == 1;
}

void WriteHoldSetting(IniFile& ini, bool hold)
{
    ini.WriteInteger(kSection, kKey, hold ? 1 : 0);
}

} // namespace lensorva
