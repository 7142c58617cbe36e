// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames of a camera-like scene for the frame-path benchmarks: gradients, a shape,
// text and noise, so JPEG has real work; and the YUYV bytes a camera would send.

#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace lensorva::bench {

// A camera-like picture: gradients, shapes and noise, so JPEG has real work.
inline cv::Mat Scene(cv::Size size)
{
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(60 + 100 * x / size.width),
                                                  static_cast<uchar>(80 + 90 * y / size.height), 140);
    cv::circle(frame, {size.width / 3, size.height / 2}, size.height / 4, {40, 40, 200}, cv::FILLED, cv::LINE_AA);
    cv::putText(frame, "Lensorva 0123456789", {40, size.height - 60}, cv::FONT_HERSHEY_SIMPLEX, 3, {10, 10, 10}, 4);
    cv::Mat noise(size, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(128), cv::Scalar::all(6));
    cv::addWeighted(frame, 1.0, noise, 1.0, -128.0, frame);
    return frame;
}

inline std::vector<uint8_t> Yuyv(const cv::Mat& bgr)
{
    cv::Mat yuv;
    cv::cvtColor(bgr, yuv, cv::COLOR_BGR2YUV);
    std::vector<uint8_t> bytes(static_cast<size_t>(bgr.cols) * bgr.rows * 2);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; x += 2) {
            const cv::Vec3b a = yuv.at<cv::Vec3b>(y, x), b = yuv.at<cv::Vec3b>(y, x + 1);
            uint8_t* p = &bytes[(static_cast<size_t>(y) * bgr.cols + x) * 2];
            p[0] = a[0], p[1] = a[1], p[2] = b[0], p[3] = a[2];
        }
    return bytes;
}

// What a camera sends of `scene`: a JPEG frame (quality 90) or its YUYV bytes.
inline std::vector<uint8_t> CameraBytes(const cv::Mat& scene, bool jpeg)
{
    if (!jpeg)
        return Yuyv(scene);
    tjhandle compressor = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (tjCompress2(compressor, scene.data, scene.cols, static_cast<int>(scene.step[0]), scene.rows, TJPF_BGR, &encoded,
                    &size, TJSAMP_420, 90, 0) == 0)
        bytes.assign(encoded, encoded + size);
    tjFree(encoded);
    tjDestroy(compressor);
    return bytes;
}

// The least a viewer does with a JPEG frame: TurboJPEG into 8-bit BGR at full size.
class PlainJpegDecoder {
public:
    PlainJpegDecoder() : FHandle(tjInitDecompress()) { }
    ~PlainJpegDecoder() { tjDestroy(FHandle); }
    PlainJpegDecoder(const PlainJpegDecoder&) = delete;
    PlainJpegDecoder& operator=(const PlainJpegDecoder&) = delete;
    bool Decode(const std::vector<uint8_t>& bytes, cv::Mat& bgr)
    {
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(FHandle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0)
            return false;
        bgr.create(height, width, CV_8UC3);
        return tjDecompress2(FHandle, bytes.data(), bytes.size(), bgr.data, width, static_cast<int>(bgr.step[0]),
                             height, TJPF_BGR, 0) == 0;
    }

private:
    tjhandle FHandle;
};

} // namespace lensorva::bench
