// Saving and copying the shown picture.
#include "app/Unit1.h"

namespace lensorva {

void TForm1::SaveImage1Click(QObject*) {}

void TForm1::CopyImagetoClipboard1Click(QObject*) {}

} // namespace lensorva
