// Help menu.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::Information1Click(QObject*) {}

void TForm1::Help2Click(QObject*) {}

} // namespace lensorva
