// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings entries, handed to its session.
#include "app/Unit1.h"

#include "app/window_session.h"
#include "app/wiring.h"

namespace lensorva {

void TForm1::SaveSettings()
{
    FControllers->Session().SaveSettings();
}

void TForm1::LoadSettings()
{
    FControllers->Session().LoadSettings();
}

} // namespace lensorva
