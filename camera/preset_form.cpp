// The one-click preset.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::Action_One_click_PimpleExecute(QObject*) {}

} // namespace lensorva
