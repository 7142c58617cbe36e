#include "ipc/frame_output.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>

namespace lensorva {

bool WriteFrameFile(const cv::Mat& frame, const QString& path)
{
    try {
        return cv::imwrite(QFile::encodeName(path).toStdString(), frame);
    } catch (const cv::Exception&) {
        // OpenCV throws for an extension it has no encoder for.
        return false;
    }
}

} // namespace lensorva
