// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_decoder.h"
#include "processing/decode_scale.h"
#include "support/image_codec.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lensorva {
namespace {

using test::Difference;

// A camera-like picture: smooth areas, sharp edges and noise; odd sizes leave
// partial blocks at the right and bottom edges.
cv::Mat Scene(cv::Size size)
{
    // Blue runs from 40 at the left to about 190 at the right, green from 60 at the top to about
    // 180 at the bottom, and red stays at 150.
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(40 + 150 * x / size.width),
                                                    static_cast<uchar>(60 + 120 * y / size.height), 150);
    // A filled circle centred at one third of the width, with a radius of a quarter of the height,
    // gives sharp edges.
    cv::circle(picture, {size.width / 3, size.height / 2}, size.height / 4, {30, 40, 210}, cv::FILLED);
    cv::Mat noise(size, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(128), cv::Scalar::all(8));
    // Adding noise of mean 128 and then subtracting 128 leaves the mean brightness unchanged. It
    // adds spread of about 8 per channel, saturated to 0..255.
    cv::addWeighted(picture, 1.0, noise, 1.0, -128.0, picture);
    return picture;
}

// What a camera sends: a baseline JPEG with the given chroma subsampling (TJSAMP_*).
std::vector<uint8_t> CameraJpeg(const cv::Mat& bgr, int subsampling)
{
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Quality 90 with no flags. On any failure the function returns an empty vector, which every
    // caller asserts against.
    const int result = tjCompress2(compressor, bgr.data, bgr.cols, static_cast<int>(bgr.step[0]), bgr.rows, TJPF_BGR,
                                   &out, &size, subsampling, 90, 0);
    std::vector<uint8_t> bytes;
    if (result == 0)
        bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(compressor);
    return bytes;
}

// The same JPEG without its Huffman tables, as uvcvideo cameras send Motion JPEG.
std::vector<uint8_t> WithoutHuffmanTables(const std::vector<uint8_t>& jpeg)
{
    // Copies the two-byte start-of-image marker, then walks the segments that follow it.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const uint8_t marker = jpeg[at + 1];
        // Each segment is a two-byte marker followed by a big-endian length that counts itself.
        // For a length of 67 the next marker is 69 bytes further on. The walk stops when fewer
        // than four bytes remain.
        const size_t length = static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xDA) { // start of scan: the rest is image data
            out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
            break;
        }
        // 0xC4 segments, the Huffman tables, are skipped. Every other segment is copied whole.
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + static_cast<long>(at),
                       jpeg.begin() + static_cast<long>(at + 2 + length));
        at += 2 + length;
    }
    return out;
}

// Wraps the compressed bytes as an Mjpg frame, passing the size as the frame's width and height
// and giving 0 for the stride.
RawFrame Jpeg(const std::vector<uint8_t>& bytes, cv::Size size)
{
    return {PixelFormat::Mjpg, size.width, size.height, 0, bytes.data(), bytes.size(), {}};
}

cv::Mat ReferenceBgrx(const std::vector<uint8_t>& bytes)
{
    cv::Mat bgr = test::DecodeImage(bytes), bgrx;
    // Adds an alpha channel of 255 so the reference has the four-channel layout that DecodeInto
    // writes.
    cv::cvtColor(bgr, bgrx, cv::COLOR_BGR2BGRA);
    return bgrx;
}

TEST(FrameDecoder, JpegGoesStraightInto32BitsWithTheDecoderFallbackPixels)
{
    // The saved frame must not change with the decoder: the same pixels as Qt's JPEG
    // reader (the system's libjpeg) gives, to the bit, whole and upside down, and without Huffman tables.
    struct Case {
        const char* name;
        int subsampling;
        cv::Size size;
        bool stripTables;
    };
    // 322x183 is not a whole number of 16x8 blocks for 4:2:2, since 322 = 20·16 + 2 and 183 = 22·8
    // + 7. The right column and bottom row of blocks are therefore partial.
    const Case cases[] = {
        {"4:2:0", TJSAMP_420, {320, 240}, false},
        {"4:2:2", TJSAMP_422, {322, 183}, false},
        {"4:4:4", TJSAMP_444, {64, 48}, false},
        {"grey", TJSAMP_GRAY, {100, 60}, false},
        {"4:2:2 no tables", TJSAMP_422, {320, 240}, true},
    };
    FrameDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> whole = CameraJpeg(Scene(c.size), c.subsampling);
        const std::vector<uint8_t> bytes = c.stripTables ? WithoutHuffmanTables(whole) : whole;
        ASSERT_FALSE(bytes.empty());
        if (c.stripTables) {
            // A smaller result proves a table segment was actually removed, so the stripped case
            // really tests decoding without tables.
            ASSERT_LT(bytes.size(), whole.size()) << "the tables were there to take out";
        }
        // The reference always comes from the whole JPEG. Stripping the tables must therefore give
        // exactly the same pixels.
        const cv::Mat expected = ReferenceBgrx(whole);
        const RawFrame frame = Jpeg(bytes, c.size);
        ASSERT_EQ(decoder.DecodedSize(frame, 1), c.size);

        cv::Mat bgrx(c.size, CV_8UC4);
        // The buffer is allocated before decoding, and its data pointer is kept to check that
        // DecodeInto fills it without reallocating.
        const uchar* memory = bgrx.data;
        ASSERT_TRUE(decoder.DecodeInto(frame, bgrx, 1, false));
        EXPECT_EQ(bgrx.data, memory) << "written in place";
        EXPECT_EQ(Difference(bgrx, expected), 0);

        // The same frame is decoded into the same buffer again, this time with the upside-down
        // flag set.
        ASSERT_TRUE(decoder.DecodeInto(frame, bgrx, 1, true));
        cv::Mat flipped;
        cv::flip(expected, flipped, 0);
        EXPECT_EQ(Difference(bgrx, flipped), 0) << "upside down is the vertical flip";

        cv::Mat bgr;
        // Convert takes the three-channel path and must match the reference too.
        ASSERT_TRUE(decoder.Convert(frame, bgr));
        EXPECT_EQ(Difference(bgr, test::DecodeImage(whole)), 0);
    }
}

TEST(FrameDecoder, ZoomedOutJpegDecodesSmallAndLooksLikeTheWhole)
{
    const cv::Size size(1280, 720);
    const cv::Mat scene = Scene(size);
    const std::vector<uint8_t> bytes = CameraJpeg(scene, TJSAMP_422);
    FrameDecoder decoder;
    for (int denominator : {2, 4, 8}) {
        SCOPED_TRACE(denominator);
        const RawFrame frame = Jpeg(bytes, size);
        // The expected size rounds up: 1280x720 becomes 640x360, 320x180 and 160x90. An odd side
        // such as 183 would give 92 at a denominator of 2.
        const cv::Size small((size.width + denominator - 1) / denominator,
                             (size.height + denominator - 1) / denominator);
        ASSERT_EQ(decoder.DecodedSize(frame, denominator), small);
        cv::Mat bgrx(small, CV_8UC4);
        ASSERT_TRUE(decoder.DecodeInto(frame, bgrx, denominator, false));
        cv::Mat expected, got;
        cv::resize(scene, expected, small, 0, 0, cv::INTER_AREA);
        cv::cvtColor(bgrx, got, cv::COLOR_BGRA2BGR);
        // The scaled decode and an area resize do not produce identical pixels. They must only
        // agree on average, to within 6 levels per channel.
        EXPECT_LT(cv::norm(got, expected, cv::NORM_L1) / (small.area() * 3.0), 6.0) << "mean difference per channel";
    }
    // Raw formats have no scaled decode: always whole.
    std::vector<uint8_t> yuyv(64 * 8 * 2, 128);
    const RawFrame raw{PixelFormat::Yuyv, 64, 8, 128, yuyv.data(), yuyv.size(), {}};
    EXPECT_EQ(decoder.DecodedSize(raw, 4), cv::Size(64, 8));
}

TEST(FrameDecoder, RawFormatsInto32BitsAreTheirBgrPixelsPlusAlpha)
{
    struct Case {
        PixelFormat format;
        int bytesPerPixelTimes2; // of the luma plane or packed row, doubled
        size_t padding;
    };
    const Case cases[] = {
        {PixelFormat::Yuyv, 4, 0},    {PixelFormat::Uyvy, 4, 8},  {PixelFormat::Yvyu, 4, 0},
        {PixelFormat::Nv12, 2, 0},    {PixelFormat::Nv21, 2, 16}, {PixelFormat::Yuv420, 2, 0},
        {PixelFormat::Yvu420, 2, 16}, {PixelFormat::Grey, 2, 4},  {PixelFormat::Rgb24, 6, 0},
        {PixelFormat::Bgr24, 6, 2},
    };
    const int width = 32, height = 16;
    FrameDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(PixelFormatCode(c.format));
        // The stride is the row bytes plus padding. For Nv21 that is 32·2/2 + 16 = 48.
        const size_t stride = static_cast<size_t>(width) * c.bytesPerPixelTimes2 / 2 + c.padding;
        // The four 4:2:0 formats add half a luma plane of chroma, so Nv21 needs 48·16·3/2 = 1152
        // bytes. The packed formats need only stride × height.
        const size_t bytes = c.format == PixelFormat::Nv12 || c.format == PixelFormat::Nv21 ||
                                     c.format == PixelFormat::Yuv420 || c.format == PixelFormat::Yvu420
                                 ? stride * height * 3 / 2
                                 : stride * height;
        std::vector<uint8_t> data(bytes);
        cv::Mat noise(1, static_cast<int>(bytes), CV_8UC1, data.data());
        // Random bytes fill the whole buffer, padding included, so any format gets arbitrary
        // colour values.
        cv::randu(noise, 0, 256);
        const RawFrame frame{c.format, width, height, stride, data.data(), data.size(), {}};
        cv::Mat bgr, bgrx(height, width, CV_8UC4), bgrxAsBgr;
        ASSERT_TRUE(decoder.Convert(frame, bgr));
        ASSERT_TRUE(decoder.DecodeInto(frame, bgrx, 1, true));
        // The frame is decoded upside down and flipped back. This checks the flipped path and the
        // BGR conversion against each other bit for bit.
        cv::flip(bgrx, bgrx, 0);
        cv::cvtColor(bgrx, bgrxAsBgr, cv::COLOR_BGRA2BGR);
        EXPECT_EQ(Difference(bgrxAsBgr, bgr), 0);
        std::vector<cv::Mat> channels;
        cv::split(bgrx, channels);
        // Every alpha value must be 255.
        EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0) << "opaque";
    }
}

// A CMYK JPEG: TurboJPEG cannot bring it to BGR by itself.
std::vector<uint8_t> CmykJpeg(cv::Size size)
{
    cv::Mat cmyk(size, CV_8UC4);
    cv::randu(cmyk, 0, 256);
    // The blur smooths the random CMYK values before compression.
    cv::GaussianBlur(cmyk, cmyk, {5, 5}, 1.5);
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long length = 0;
    std::vector<uint8_t> bytes;
    // TurboJPEG is given CMYK input, encoded 4:4:4 at quality 95.
    if (tjCompress2(compressor, cmyk.data, size.width, static_cast<int>(cmyk.step[0]), size.height, TJPF_CMYK, &out,
                    &length, TJSAMP_444, 95, 0) == 0)
        bytes.assign(out, out + length);
    tjFree(out);
    tjDestroy(compressor);
    return bytes;
}

TEST(FrameDecoder, ACmykPictureShowsAsQtsReaderShowsIt)
{
    const cv::Size size(48, 32);
    const std::vector<uint8_t> bytes = CmykJpeg(size);
    ASSERT_FALSE(bytes.empty());
    const cv::Mat expected = test::DecodeImage(bytes);
    ASSERT_FALSE(expected.empty());

    FrameDecoder decoder;
    const RawFrame frame = Jpeg(bytes, size);
    cv::Mat bgr;
    ASSERT_TRUE(decoder.Convert(frame, bgr));
    EXPECT_EQ(Difference(bgr, expected), 0);
    cv::Mat bgrx(size, CV_8UC4);
    ASSERT_TRUE(decoder.DecodeInto(frame, bgrx, 1, false));
    cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
    EXPECT_EQ(Difference(bgr, expected), 0);

    // The start-of-image marker followed by three bytes that are no valid segment.
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0x12, 0x34, 0x56};
    EXPECT_FALSE(decoder.DecodedSize(Jpeg(junk, size), 1)) << "neither reads junk";
    EXPECT_FALSE(decoder.Convert(Jpeg(junk, size), bgr));
}

TEST(FrameDecoder, ADamagedJpegIsNeitherDecodedNorRescuedByTheOtherDecoder)
{
    // What the camera damaged stays damaged, though TurboJPEG writes what it could
    // read and another reader fills in the rest; padding before the end marker of
    // a whole picture (as many webcams send) is no damage.
    const cv::Size size(320, 240);
    // The damage cases also run against a CMYK picture, since each decoder path must refuse damage
    // in the same way.
    const std::vector<uint8_t> colour = CameraJpeg(Scene(size), TJSAMP_422);
    const std::vector<uint8_t> cmyk = CmykJpeg(size);
    ASSERT_FALSE(colour.empty());
    ASSERT_FALSE(cmyk.empty());
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // Keeps the first 60% of the bytes, so a 10000-byte file is cut to 6000.
    const Damage truncate = [](std::vector<uint8_t>& b) { b.resize(b.size() * 6 / 10); };
    // Removes the last two bytes, which are the end-of-image marker.
    const Damage noEndMarker = [](std::vector<uint8_t>& b) { b.erase(b.end() - 2, b.end()); };
    const Damage markerInTheScan = [](std::vector<uint8_t>& b) {
        b[b.size() / 2] = 0xFF;
        b[b.size() / 2 + 1] = 0xD3; // a restart marker where entropy data belongs
    };
    const Damage zerosInTheScan = [](std::vector<uint8_t>& b) {
        std::fill(b.begin() + static_cast<long>(b.size() / 3), b.begin() + static_cast<long>(b.size() / 3 + 800), 0);
    };
    // Inserts 16 zero bytes just before the end marker. This is the one case expected to decode.
    const Damage padding = [](std::vector<uint8_t>& b) { b.insert(b.end() - 2, 16, 0x00); };
    struct Case {
        const char* name;
        const std::vector<uint8_t>* jpeg;
        Damage damage;
        bool whole;
    };
    const Case cases[] = {
        {"truncated", &colour, truncate, false},
        {"no end marker", &colour, noEndMarker, false},
        {"a marker in the entropy data", &colour, markerInTheScan, false},
        {"zeros in the entropy data", &colour, zerosInTheScan, false},
        {"padding before the end marker", &colour, padding, true},
        {"CMYK, truncated", &cmyk, truncate, false},
        {"CMYK, no end marker", &cmyk, noEndMarker, false},
        {"CMYK, a marker in the entropy data", &cmyk, markerInTheScan, false},
        {"CMYK, padding before the end marker", &cmyk, padding, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = *c.jpeg;
        c.damage(bytes);
        // Qt's reader still produces a picture from each damaged file. A false result from the
        // decoder is therefore a refusal, not an unreadable file.
        ASSERT_FALSE(test::DecodeImage(bytes).empty()) << "Qt's reader would show it";
        FrameDecoder decoder;
        const RawFrame frame = Jpeg(bytes, size);
        cv::Mat bgr;
        EXPECT_EQ(decoder.Convert(frame, bgr), c.whole);
        cv::Mat bgrx(size, CV_8UC4);
        EXPECT_EQ(decoder.DecodeInto(frame, bgrx, 1, false), c.whole);
        // The scaled, upside-down decode is checked only for the colour JPEG.
        if (c.jpeg == &colour) {
            cv::Mat half(size / 2, CV_8UC4);
            EXPECT_EQ(decoder.DecodeInto(frame, half, 2, true), c.whole) << "scaled";
        }
        if (c.whole) {
            // For padded files the result must equal the fallback reader's pixels exactly.
            EXPECT_EQ(Difference(bgr, test::DecodeImage(bytes)), 0);
        }
    }
}

TEST(DecodeScale, TheLargestShrinkThatStillFillsTheView)
{
    struct Case {
        double zoom;
        bool fullSizeWanted;
        int denominator;
    };
    // The denominator is the largest of 1, 2, 4 or 8 whose reciprocal still reaches the zoom. 0.51
    // gives 1, 0.5 and 0.3 give 2, 0.25 gives 4, and 0.1 gives 8, the largest. Asking for full
    // size, or a zoom of 0 or below, gives 1.
    const Case cases[] = {
        {10.0, false, 1}, {1.0, false, 1}, {0.51, false, 1},  {0.5, false, 2}, {0.3, false, 2},
        {0.25, false, 4}, {0.2, false, 4}, {0.125, false, 8}, {0.1, false, 8}, {0.1, true, 1},
        {0.5, true, 1},   {0.0, false, 1}, {-1.0, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeScale(c.zoom, c.fullSizeWanted), c.denominator) << c.zoom << " " << c.fullSizeWanted;
}

} // namespace
} // namespace lensorva
