// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/gif_encoder.h"
#include "processing/image_file.h"
#include "support/failing_writes.h"
#include "support/image_codec.h"
#include "support/same_image.h"
#include "support/test_support.h"
#include "view/image_export.h"
#include "view/view_image.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva {
namespace {

// Smooth colours with a few sharp edges: something every encoder has to get right.
cv::Mat TestPicture(int width = 96, int height = 64)
{
    // Blue rises with x, green with y, and red jumps from 30 to 220 at half the width; at width
    // 96, x = 48 gives blue 48 * 255 / 96 = 127. Channels are in OpenCV's BGR order.
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(x * 255 / width), static_cast<uchar>(y * 255 / height),
                          static_cast<uchar>(x < width / 2 ? 30 : 220));
    return image;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file yields an empty array, which then fails the magic and size checks rather
    // than crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes a one-frame GIF with giflib into BGR.
cv::Mat DecodeGif(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    // Returns an empty Mat when the file cannot be opened, does not parse, or holds other than
    // exactly one image, so the size assertions report it.
    if (!gif)
        return {};
    cv::Mat image;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& frame = gif->SavedImages[0];
        // A frame's own colour map takes precedence; the screen's global map is used otherwise.
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        image.create(gif->SHeight, gif->SWidth, CV_8UC3);
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                // RasterBits holds one palette index per pixel, row after row of SWidth entries.
                const GifColorType c = map->Colors[frame.RasterBits[y * gif->SWidth + x]];
                // giflib colours are RGB; they are stored reversed to match OpenCV's BGR.
                image.at<cv::Vec3b>(y, x) = cv::Vec3b(c.Blue, c.Green, c.Red);
            }
    }
    // Reached after both success and failure of DGifSlurp, so the handle is closed either way.
    DGifCloseFile(gif, &error);
    return image;
}

class ImageFileTest : public testing::Test {
protected:
    // Every file a test writes goes into the temporary directory, which QTemporaryDir removes
    // along with the fixture.
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(ImageFileTest, ExtensionPicksTheFormatAndTheNameStaysExact)
{
    TViewImage view;
    const cv::Mat picture = TestPicture();
    // The QImage first points at picture.data with its row step; copy() gives the view an image
    // that owns its pixels.
    QImage shown =
        QImage(picture.data, picture.cols, picture.rows, static_cast<qsizetype>(picture.step), QImage::Format_BGR888)
            .copy();
    // SwapPicture takes a non-const reference, so the picture is held in a named variable.
    view.SwapPicture(shown);
    struct Case {
        const char* name;
        const char* magic;
        bool lossless;
    };
    // For SaveImageToFile only .jpg, .png, .tiff and .gif, in any case, pick their own format;
    // .jpeg, .tif, .webp and a name without extension are expected to come out as BMP. The TIFF
    // magic is empty because it is checked on its own below, and the last case shows only the
    // final extension counts.
    const Case cases[] = {
        {"a.jpg", "\xff\xd8\xff", false},
        {"b.JPG", "\xff\xd8\xff", false},
        {"c.png", "\x89PNG", true},
        {"d.PNG", "\x89PNG", true},
        {"e.tiff", "", true},
        {"f.bmp", "BM", true},
        {"g.jpeg", "BM", true},
        {"h.tif", "BM", true},
        {"noextension", "BM", true},
        {"i.webp", "BM", true},
        {"j.gif", "GIF8", false},
        {"archive.tar.Gif", "GIF8", false},
    };
    for (const Case& c : cases) {
        const QString path = Path(QString::fromLatin1(c.name));
        ASSERT_TRUE(SaveImageToFile(path, &view, 95)) << c.name;
        const QByteArray bytes = FileBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
        const cv::Mat back = bytes.startsWith("GIF8") ? DecodeGif(path) : test::ReadImage(path);
        ASSERT_EQ(back.size(), picture.size()) << c.name << ": the picture's own resolution";
        // A lossy file may differ by at most 40 under the infinity norm, which is the largest
        // absolute difference of any single channel value.
        if (c.lossless)
            EXPECT_TRUE(test::SameImage(back, picture)) << c.name;
        else
            EXPECT_LE(cv::norm(back, picture, cv::NORM_INF), 40) << c.name << ": colours close";
    }
    const QByteArray tiff = FileBytes(Path(QStringLiteral("e.tiff")));
    // A TIFF file starts with its little-endian or big-endian byte order mark; either is accepted.
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*")) << "TIFF";
    const QByteArray bmp = FileBytes(Path(QStringLiteral("f.bmp")));
    ASSERT_GT(bmp.size(), 34);
    // In a BMP with the usual 40-byte info header, offset 28 holds bits per pixel and offset 30
    // the compression, 0 meaning none.
    EXPECT_EQ(bmp[28], 24) << "24 bits per pixel";
    EXPECT_EQ(bmp[30], 0) << "uncompressed";
    // One file per case and nothing else, so no temporary files are left over.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), std::size(cases)) << "nothing else written";

    QObject notAView;
    // A QObject that is not a TViewImage and a null object both make SaveImageToFile return false
    // without creating the file.
    EXPECT_FALSE(SaveImageToFile(Path(QStringLiteral("x.png")), &notAView, 95));
    EXPECT_FALSE(SaveImageToFile(Path(QStringLiteral("x.png")), nullptr, 95));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.png"))));
}

TEST_F(ImageFileTest, JpegQualityIsTheOnePassed)
{
    const cv::Mat picture = TestPicture(320, 240);
    // The same picture at qualities 10 and 95; the higher quality is expected to give the larger
    // file.
    const QByteArray low = EncodeImage(picture, TImageFormat::Jpeg, 10);
    const QByteArray high = EncodeImage(picture, TImageFormat::Jpeg, 95);
    EXPECT_LT(low.size(), high.size());
}

TEST_F(ImageFileTest, FramesGoToTheEncoderTheirExtensionNames)
{
    // The remote control's rule, not the snapshot's: ".jpeg" and ".tif" are what they say,
    // JPEG is written at quality 95, and a name no encoder takes writes nothing.
    const cv::Mat frame = TestPicture(40, 30);
    const struct {
        const char* name;
        const char* magic; // nullptr: nothing is written
        bool lossless;
    } cases[] = {
        {"a.png", "\x89PNG", true},
        {"b.JPG", "\xff\xd8\xff", false},
        {"c.jpeg", "\xff\xd8\xff", false},
        {"c2.jpe", "\xff\xd8\xff", false},
        {"d.Gif", "GIF8", false},
        {"e.bmp", "BM", true},
        {"e2.dib", "BM", true},
        {"f.tif", "II*", true},
        {"f2.TIFF", "II*", true},
        {"g.webp", "RIFF", true},
        {"h.ppm", "P6", true},
        {"noextension", nullptr, false},
        {"i.xyz", nullptr, false},
        {"j.jp2", nullptr, false},
        {"k.pgm", nullptr, false},
        {"missing/l.png", nullptr, false},
    };
    for (const auto& c : cases) {
        const QString path = Path(QString::fromLatin1(c.name));
        EXPECT_EQ(WriteFrameFile(frame, path), c.magic != nullptr) << c.name;
        if (!c.magic) {
            EXPECT_FALSE(QFile::exists(path)) << c.name;
            continue;
        }
        const QByteArray bytes = FileBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
        // GIF files go through the giflib decoder above; every other format through
        // test::ReadImage.
        const cv::Mat back = bytes.startsWith("GIF8") ? DecodeGif(path) : test::ReadImage(path);
        ASSERT_EQ(back.size(), frame.size()) << c.name;
        if (c.lossless)
            EXPECT_TRUE(test::SameImage(back, frame)) << c.name;
        else
            EXPECT_LE(cv::norm(back, frame, cv::NORM_INF), 40) << c.name << ": colours close";
    }
    // The exact bytes of EncodeImage at quality 95, so WriteFrameFile adds nothing and uses no
    // other quality.
    EXPECT_EQ(FileBytes(Path(QStringLiteral("b.JPG"))), EncodeImage(frame, TImageFormat::Jpeg, 95));

    const QString folder = Path(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // A directory with an image extension is refused and left a directory.
    EXPECT_FALSE(WriteFrameFile(frame, folder)) << "a target that is no file";
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ImageFileTest, GifKeepsTheColoursOfAFewColourPicture)
{
    // At most 256 colours survive exactly; the quantizer keeps 5 bits per primary otherwise.
    cv::Mat picture(30, 40, CV_8UC3, cv::Scalar(0, 0, 248));
    // 248 is a multiple of 8, so each channel value survives a 5-bit quantizer, and three colours
    // fit well within 256.
    picture(cv::Rect(0, 0, 20, 15)).setTo(cv::Scalar(0, 248, 0));
    picture(cv::Rect(20, 15, 20, 15)).setTo(cv::Scalar(248, 248, 248));
    WriteImageFile(Path(QStringLiteral("few.gif")), EncodeGif(picture));
    EXPECT_TRUE(test::SameImage(DecodeGif(Path(QStringLiteral("few.gif"))), picture));

    // An empty Mat and a one-channel Mat are both refused with std::runtime_error.
    EXPECT_THROW(EncodeGif(cv::Mat()), std::runtime_error);
    EXPECT_THROW(EncodeGif(cv::Mat(4, 4, CV_8UC1)), std::runtime_error);
}

TEST_F(ImageFileTest, ATargetThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString fifo = Path(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader keeps a writer that wrongly opens the FIFO from blocking this test.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QString folder = Path(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // /dev/null is a character device, a third kind of target that is not a regular file.
    for (const QString& path : {fifo, folder, QStringLiteral("/dev/null")}) {
        try {
            WriteImageFile(path, QByteArray("picture"));
            ADD_FAILURE() << path.toStdString() << " was written";
        } catch (const TImageFileError& error) {
            // The message quotes the path and names the cause.
            EXPECT_STREQ(error.what(),
                         QStringLiteral("Cannot save \"%1\": not a regular file").arg(path).toUtf8().constData());
        }
    }
    char byte = 0;
    // With O_NONBLOCK and nothing written, read returns 0 or -1, so any result at or below 0
    // passes.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    ::close(reader);
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    // WriteImageFile left the FIFO where it was rather than putting a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is still there";
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ImageFileTest, AShortWriteLeavesTheOldFileAndNamesTheCause)
{
    // The old content is plain text, so any partial or replacing write would change it.
    const std::string path = test::WriteFile(dir, QStringLiteral("shot.bmp"), "the old picture");
    const QByteArray bytes = EncodeImage(TestPicture(), TImageFormat::Bmp, 95);
    try {
        // diskFull lives inside the try block, so its effect ends as the block is left by the
        // throw, before the file is read back below.
        const test::FailingWrites diskFull(1000);
        WriteImageFile(QString::fromStdString(path), bytes);
        ADD_FAILURE() << "a cut write was reported as success";
    } catch (const TImageFileError& error) {
        // "File too large" is the system text for EFBIG; the message carries the quoted path and
        // that cause.
        EXPECT_EQ(std::string(error.what()), "Cannot save \"" + path + "\": File too large");
    }
    EXPECT_EQ(test::ReadFile(path), "the old picture");
    // No temporary file is left beside the target after the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"shot.bmp"}) << "no temporary file left";
}

TEST_F(ImageFileTest, ErrorsNameTheFileAndTheCause)
{
    // The expected causes are the system texts for ENOENT, a missing folder, and ENOTDIR, a path
    // that runs through a plain file.
    const struct {
        QString path;
        const char* cause;
    } cases[] = {
        {Path(QStringLiteral("missing/a.png")), "No such file or directory"},
        {QString::fromStdString(test::WriteFile(dir, QStringLiteral("plain"), "x")) + QStringLiteral("/a.png"),
         "Not a directory"},
    };
    for (const auto& c : cases) {
        try {
            WriteImageFile(c.path, QByteArray("picture"));
            ADD_FAILURE() << c.path.toStdString();
        } catch (const TImageFileError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("Cannot save \"%1\": %2").arg(c.path, QLatin1String(c.cause)));
        }
    }
}

TEST_F(ImageFileTest, ANewFileGetsTheUmaskPermissionsAnOldOneKeepsItsOwn)
{
    const QString fresh = Path(QStringLiteral("new.png"));
    // Under umask 022 the new file is expected to get 0644; the old mask is put back at once so
    // later code sees it unchanged.
    const mode_t previous = ::umask(022);
    WriteImageFile(fresh, QByteArray("picture"));
    ::umask(previous);
    const std::string kept = test::WriteFile(dir, QStringLiteral("kept.png"), "old");
    ::chmod(kept.c_str(), 0640);
    // Rewriting an existing file must keep its 0640 rather than take the umask's result.
    WriteImageFile(QString::fromStdString(kept), QByteArray("new"));
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(test::ReadFile(kept), "new");
}

TEST_F(ImageFileTest, PicturesOfAnyFormatAreWrittenAsTheyLook)
{
    const cv::Mat picture = TestPicture(33, 17); // odd width: padded rows
    const QImage bgr =
        QImage(picture.data, picture.cols, picture.rows, static_cast<qsizetype>(picture.step), QImage::Format_BGR888)
            .copy();
    // BGR888, RGB32 and RGB888 lay pixels out differently in memory; each must be written with the
    // same colours.
    for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_RGB888}) {
        TViewImage view;
        QImage shown = bgr.convertToFormat(format);
        view.SwapPicture(shown);
        // arg(format) puts the enum's number in the name, so each format gets its own file.
        const QString path = Path(QStringLiteral("format-%1.png").arg(format));
        ASSERT_TRUE(SaveImageToFile(path, &view, 95));
        EXPECT_TRUE(test::SameImage(test::ReadImage(path), picture)) << "format " << format;
    }
    TViewImage empty;
    // A view with no picture makes SaveImageToFile throw instead of returning false.
    EXPECT_THROW(SaveImageToFile(Path(QStringLiteral("none.png")), &empty, 95), TImageFileError);
}

} // namespace
} // namespace lensorva
