// The frame timer: grab, orient, filter, show.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::Timer1Timer() {}

void TForm1::Normal1Click(QObject*) {}

void TForm1::NormalColor1Click(QObject*) {}

} // namespace lensorva
