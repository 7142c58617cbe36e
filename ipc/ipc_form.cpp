// The remote-control server of the window.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::StartPipeServer() {}

void TForm1::StopPipeServer() {}

} // namespace lensorva
