// Camera arrival and removal.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::RegisterUSBNotification() {}

void TForm1::WMDeviceChange(unsigned) {}

void TForm1::RescanAfterArrival() {}

} // namespace lensorva
