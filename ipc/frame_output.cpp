#include "ipc/frame_output.h"

#include "view/gif_encoder.h"
#include "view/image_file.h"

#include <opencv2/imgcodecs.hpp>

#include <exception>
#include <vector>

namespace lensorva {

bool WriteFrameFile(const cv::Mat& frame, const QString& path)
{
    try {
        const QString extension = FileExtension(path);
        QByteArray bytes;
        if (extension == QLatin1String(".gif")) {
            bytes = EncodeGif(frame);
        } else {
            // OpenCV picks the encoder by extension, as its file writer does; it
            // throws for an extension it has none for.
            std::vector<uchar> buffer;
            if (extension.isEmpty() || !cv::imencode(extension.toStdString(), frame, buffer))
                return false;
            bytes = QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
        }
        WriteImageFile(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace lensorva
