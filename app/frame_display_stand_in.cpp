// The view as the frame loop shows through it, until the view has its own class.
#include "app/Unit1.h"

#include "processing/frame_timing.h"
#include "view/view_image.h"

namespace lensorva {

void TForm1::ShowPicture(FrameWorker::Finished& taken, const cv::Mat& frame)
{
    if (taken.pictureWritten)
        image1->SwapPicture(taken.picture);
    const QSize size = ZoomedSize(frame.cols, frame.rows, ZoomFactor);
    if (image1->size() != size)
        image1->resize(size);
    image1->update();
}

void TForm1::ShowNoPicture()
{
    if (!image1->DisplayPicture().isNull()) {
        image1->FillPicture(Qt::white);
        image1->update();
    }
}

} // namespace lensorva
