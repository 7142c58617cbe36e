// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/gif_encoder.h"

#include <gif_lib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lensorva {

namespace {

constexpr int kPaletteSize = 256;
constexpr int kLargestSide = 65535; // a GIF's sides are 16-bit

// Example message: "GIF encoder: screen: " followed by giflib's text for the code. The suffix is
// left off when giflib has no text for it.
[[noreturn]] void Fail(const char* what, int error)
{
    const char* text = GifErrorString(error);
    throw std::runtime_error(std::string("GIF encoder: ") + what + (text ? std::string(": ") + text : std::string()));
}

// giflib's output callback. UserData is the QByteArray handed to EGifOpen, and returning the full
// length reports every byte as written.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Closes a handle left open when a step throws. Its close error is ignored because a failure is
// already being reported.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

QByteArray EncodeGif(const cv::Mat& image)
{
    // Only a two-dimensional, three-channel, 8-bit image can be split into the three planes below.
    if (image.empty() || image.type() != CV_8UC3 || image.dims != 2)
        throw std::runtime_error("GIF encoder: the picture is not an 8-bit colour image");
    if (image.cols > kLargestSide || image.rows > kLargestSide)
        throw std::runtime_error("GIF encoder: the picture is larger than a GIF can hold");
    const int width = image.cols;
    const int height = image.rows;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);

    // The quantizer wants one plane per colour.
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
    // The interleaved pixels are split into planes in OpenCV's BGR order: channel 0 is blue and
    // channel 2 is red.
    for (int y = 0; y < height; ++y) {
        const auto* row = image.ptr<cv::Vec3b>(y);
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            blue[offset + x] = row[x][0];
            green[offset + x] = row[x][1];
            red[offset + x] = row[x][2];
        }
    }
    // Asks for 256 colours, and the quantizer writes back the count it used. The map below is
    // still made from all 256 palette entries, with unused ones left value-initialised.
    int colours = kPaletteSize;
    std::vector<GifColorType> palette(kPaletteSize);
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &colours, red.data(),
                          green.data(), blue.data(), indices.data(), palette.data()) == GIF_ERROR)
        throw std::runtime_error("GIF encoder: colour reduction failed");
    const std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(kPaletteSize, palette.data()));
    if (!map)
        throw std::bad_alloc();

    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, AppendToBytes, &error));
    if (!gif)
        Fail("open", error);
    // Colour resolution of 8 bits, background colour index 0, and the quantized palette as the
    // global map.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR)
        Fail("screen", gif->Error);
    // One image covering the whole screen at 0,0, not interlaced, with no local map, so the global
    // map applies.
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        Fail("image", gif->Error);
    // Rows are written top to bottom, each one width palette indices long.
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif.get(), indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width) ==
            GIF_ERROR)
            Fail("pixels", gif->Error);
    // Closing writes the trailer; it frees the handle whatever it returns.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        Fail("close", error);
    // The bytes were appended through AppendToBytes as giflib wrote them.
    return bytes;
}

} // namespace lensorva
