// SPDX-License-Identifier: GPL-3.0-or-later
// The frame work on a stream that lends its frames as captured (a real camera's):
// decoded straight into the display picture, the BGR frame made only on request.
#include "platform/capture_stream.h"
#include "processing/frame_recipe.h"
#include "processing/frame_worker.h"
#include "processing/image_process.h"
#include "support/image_codec.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <mutex>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using test::Difference;
using test::Jpeg;
using Outcome = FrameWorker::Outcome;

// Lends the bytes of the newest frame it was given, once, like a capture stream.
class LendingStream : public ICaptureStream {
public:
    // There is nothing to set up, because frames enter only through Arrive.
    void Configure(const StreamConfig&) override { }
    // The worker's callback is kept here, and Arrive runs it for each new frame.
    void SetFrameReadyCallback(std::function<void()> callback) override { ready_ = std::move(callback); }
    void Start() override { }
    using ICaptureStream::TakeFrame;
    // The worker must read this stream in place through TakeRawFrame, because LendsRawFrames
    // returns true. Any call to this copying TakeFrame fails the test.
    FrameResult TakeFrame(cv::Mat&, FrameStamp&) override
    {
        ADD_FAILURE() << "a lending stream's frames are read in place";
        return FrameResult::NoNewFrame;
    }
    bool LendsRawFrames() const override { return true; }
    // Each frame is handed out once: fresh_ is cleared before the read. The reader works on the
    // bytes while the mutex is held, so an Arrive cannot swap them mid-read. A reader that rejects
    // the bytes yields NoNewFrame.
    FrameResult TakeRawFrame(IRawFrameReader& reader) override
    {
        const std::lock_guard lock(mutex_);
        if (!fresh_)
            return FrameResult::NoNewFrame;
        fresh_ = false;
        return reader.Read(frame_) ? FrameResult::Frame : FrameResult::NoNewFrame;
    }
    // bytesPerLine defaults to 0, which is what the JPEG tests pass. frame_ points into bytes_,
    // which the stream owns until the next Arrive.
    void Arrive(PixelFormat format, cv::Size size, std::vector<uint8_t> bytes, size_t bytesPerLine = 0)
    {
        {
            const std::lock_guard lock(mutex_);
            bytes_ = std::move(bytes);
            frame_ = {format, size.width, size.height, bytesPerLine, bytes_.data(), bytes_.size(), {}};
            fresh_ = true;
        }
        // The callback runs after the lock is released, so a callback that takes the frame at once
        // does not wait on this mutex. A worker must have set the callback before the first
        // Arrive.
        ready_();
    }

private:
    std::function<void()> ready_;
    // Guards bytes_, frame_ and fresh_ between Arrive and TakeRawFrame.
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
    RawFrame frame_;
    // True from an Arrive until that frame has been taken once.
    bool fresh_ = false;
};

// Smoothed noise gives texture at every pixel. The filled box spans from a quarter to half the
// width and covers the top third, so it is off-centre both ways and any flip moves it.
cv::Mat Scene(cv::Size size)
{
    cv::Mat picture(size, CV_8UC3);
    cv::randu(picture, 0, 256);
    cv::GaussianBlur(picture, picture, {7, 7}, 2.0);
    cv::rectangle(picture, {size.width / 4, 0}, {size.width / 2, size.height / 3}, {20, 220, 30}, cv::FILLED);
    return picture;
}

cv::Mat Oriented(const cv::Mat& frame, Orientation flipMode)
{
    // Works on a copy, leaving the decoded frame intact for the other cases.
    cv::Mat out = frame.clone();
    OrientInPlace(out, flipMode);
    return out;
}

cv::Mat PictureAsBgr(const QImage& picture)
{
    // Wraps the QImage's pixels without copying, using its line stride. The const_cast only suits
    // the cv::Mat constructor; the Mat is read, and cvtColor drops the fourth byte.
    const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                         static_cast<size_t>(picture.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(pixels, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

class FrameWorkerDecodeTest : public ::testing::Test {
protected:
    void MakeWorker(Orientation flipMode, FilterKind filterMode, double zoom = 1.0)
    {
        // The notification callback does nothing; the tests collect results through
        // WaitForFinished instead.
        worker = std::make_unique<FrameWorker>(
            stream, [] {}, flipMode, filterMode);
        worker->SetViewZoom(zoom);
        worker->Start();
    }
    FrameWorker::Finished& TakeOne()
    {
        EXPECT_TRUE(worker->WaitForFinished(5s));
        EXPECT_EQ(worker->Take(), Outcome::Frame);
        worker->Notified();
        return worker->Taken();
    }

    // Members are destroyed in reverse order, so declaring stream first keeps it alive until
    // worker is gone.
    LendingStream stream; // outlives the worker
    std::unique_ptr<FrameWorker> worker;
};

TEST_F(FrameWorkerDecodeTest, UnfilteredFramesGoStraightToThePictureAndTheFrameIsMadeOnRequest)
{
    // Whole and zoomed out, every orientation: the picture is the oriented frame
    // (at the decode scale), and the frame made on request is what the decoder of
    // old gave, oriented, at full size.
    const cv::Size size(320, 240);
    const cv::Mat scene = Scene(size);
    // The expected frame is the reference decoder's output for the same JPEG, so only orientation
    // and scale separate it from the worker's result.
    const std::vector<uint8_t> jpeg = Jpeg(scene);
    const cv::Mat decoded = test::DecodeImage(jpeg);
    struct Case {
        Orientation flipMode;
        double zoom;
        cv::Size pictureSize;
        FrameRecipe::Kind kind;
    };
    // At zoom 1 or more, the picture is full size and the recipe is FromPicture. Below 1 the JPEG
    // decodes scaled, 320x240 divided by 2, 4 and 8 for zooms 0.5, 0.25 and 0.1, and the recipe is
    // FromJpeg.
    const Case cases[] = {
        {FlipNone, 1.0, size, FrameRecipe::Kind::FromPicture},
        {FlipUpsideDown, 1.0, size, FrameRecipe::Kind::FromPicture},
        {FlipMirror, 1.0, size, FrameRecipe::Kind::FromPicture},
        {FlipRotate180, 2.0, size, FrameRecipe::Kind::FromPicture},
        {FlipNone, 0.5, {160, 120}, FrameRecipe::Kind::FromJpeg},
        {FlipRotate180, 0.25, {80, 60}, FrameRecipe::Kind::FromJpeg},
        {FlipUpsideDown, 0.1, {40, 30}, FrameRecipe::Kind::FromJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flip " + std::to_string(c.flipMode) + " zoom " + std::to_string(c.zoom));
        MakeWorker(c.flipMode, FilterNormalColor, c.zoom);
        stream.Arrive(PixelFormat::Mjpg, size, jpeg);
        FrameWorker::Finished& taken = TakeOne();
        const cv::Mat expected = Oriented(decoded, c.flipMode);
        EXPECT_TRUE(taken.frame.empty()) << "no BGR frame unless asked for";
        EXPECT_TRUE(taken.pictureWritten);
        EXPECT_EQ(taken.frameSize, size);
        ASSERT_EQ(taken.picture.format(), QImage::Format_RGB32);
        ASSERT_EQ(taken.picture.size(), QSize(c.pictureSize.width, c.pictureSize.height));
        if (c.pictureSize == size) {
            EXPECT_EQ(Difference(PictureAsBgr(taken.picture), expected), 0);
        } else {
            cv::Mat small;
            cv::resize(expected, small, c.pictureSize, 0, 0, cv::INTER_AREA);
            // A scaled decode is not pixel-equal to an area resize, so the mean absolute
            // difference per channel only has to stay under 8 levels.
            EXPECT_LT(cv::norm(PictureAsBgr(taken.picture), small, cv::NORM_L1) / (small.total() * 3.0), 8.0)
                << "the small picture is the frame, oriented the same way";
        }
        ASSERT_EQ(taken.recipe.kind, c.kind);
        cv::Mat made;
        // Whatever the picture's size, MakeFrame must give the full-size oriented frame exactly.
        ASSERT_TRUE(MakeFrame(taken.recipe, taken.picture, made));
        EXPECT_EQ(Difference(made, expected), 0);
        // The worker is destroyed before the next case builds a new one on the same stream.
        worker.reset();
    }
}

TEST_F(FrameWorkerDecodeTest, RawFormatsGoStraightToThePictureToo)
{
    const cv::Size size(64, 32);
    // YUYV takes 2 bytes per pixel. noise wraps the vector, so randu fills it with values from 16
    // up to, but not including, 240.
    std::vector<uint8_t> yuyv(static_cast<size_t>(size.area()) * 2);
    cv::Mat noise(1, static_cast<int>(yuyv.size()), CV_8UC1, yuyv.data());
    cv::randu(noise, 16, 240);
    cv::Mat expected;
    // OpenCV's own YUYV conversion is the reference.
    cv::cvtColor(cv::Mat(size, CV_8UC2, yuyv.data()), expected, cv::COLOR_YUV2BGR_YUYV);
    MakeWorker(FlipMirror, FilterNormalColor, 0.25);
    // The stride passed is exactly 2 bytes per pixel, with no padding.
    stream.Arrive(PixelFormat::Yuyv, size, yuyv, static_cast<size_t>(size.width) * 2);
    FrameWorker::Finished& taken = TakeOne();
    EXPECT_TRUE(taken.frame.empty());
    EXPECT_EQ(taken.picture.size(), QSize(64, 32)) << "only JPEG frames decode scaled";
    EXPECT_EQ(taken.recipe.kind, FrameRecipe::Kind::FromPicture);
    cv::Mat made;
    ASSERT_TRUE(MakeFrame(taken.recipe, taken.picture, made));
    // The frame rebuilt from the full-size picture matches the mirrored reference exactly.
    EXPECT_EQ(Difference(made, Oriented(expected, FlipMirror)), 0);
}

TEST_F(FrameWorkerDecodeTest, AFilterGetsTheWholeFrameEvenZoomedOut)
{
    const cv::Size size(160, 120);
    const std::vector<uint8_t> jpeg = Jpeg(Scene(size));
    const cv::Mat oriented = Oriented(test::DecodeImage(jpeg), FlipUpsideDown);
    // Zoom 0.125 would scale an unfiltered JPEG. With the binarization filter, the picture stays
    // 160x120 and the frame is decoded whole.
    MakeWorker(FlipUpsideDown, FilterBinarization, 0.125);
    stream.Arrive(PixelFormat::Mjpg, size, jpeg);
    FrameWorker::Finished& taken = TakeOne();
    EXPECT_EQ(Difference(taken.frame, oriented), 0) << "oriented, not filtered";
    // The oriented frame is already at hand, so the recipe is None.
    EXPECT_EQ(taken.recipe.kind, FrameRecipe::Kind::None);
    EXPECT_EQ(taken.frameSize, size);
    ASSERT_EQ(taken.picture.size(), QSize(size.width, size.height));
    // The picture must equal the oriented frame turned grey and thresholded, with levels above 128
    // going to 255 and the rest to 0.
    cv::Mat grey, binary;
    cv::cvtColor(oriented, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, binary, 128.0, 255.0, cv::THRESH_BINARY);
    cv::cvtColor(binary, binary, cv::COLOR_GRAY2BGR);
    EXPECT_EQ(Difference(PictureAsBgr(taken.picture), binary), 0);
}

TEST_F(FrameWorkerDecodeTest, ADamagedFrameIsSkippedAndTheNextOneShown)
{
    const cv::Size size(64, 48);
    MakeWorker(FlipNone, FilterNormalColor);
    // A JPEG start marker followed by junk makes the decode fail. The worker goes idle with
    // nothing to take, and the next good frame is shown as usual.
    stream.Arrive(PixelFormat::Mjpg, size, {0xFF, 0xD8, 0x00, 0x01});
    ASSERT_TRUE(worker->WaitUntilIdle(5s));
    EXPECT_EQ(worker->Take(), Outcome::None);
    stream.Arrive(PixelFormat::Mjpg, size, Jpeg(Scene(size)));
    EXPECT_EQ(TakeOne().picture.size(), QSize(64, 48));
}

} // namespace
} // namespace lensorva
