// Window placement and the last session, kept per user.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::SaveSettings() {}

void TForm1::LoadSettings() {}

void TForm1::StartWithSavedResolution() {}

} // namespace lensorva
