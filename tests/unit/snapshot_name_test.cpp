// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/snapshot_name.h"

#include <gtest/gtest.h>

#include <tuple>

namespace lensorva {
namespace {

// The proposed name is the camera name, a space, the time as yyyy-MM-dd HH-mm-ss, and ".png". A
// slash in the camera name becomes "-". A blank name or ".." falls back to "Snapshot".
// SnapshotFolder appends "/Lensorva" to the given folder.
TEST(SnapshotName, CameraAndTimeMakeTheProposedName)
{
    // Single-digit hour, minute and second come out zero-padded, as 09-05-07.
    const QDateTime time(QDate(2026, 4, 8), QTime(9, 5, 7));
    const std::tuple<const char*, const char*> cases[] = {
        {"HD Webcam C270", "HD Webcam C270 2026-04-08 09-05-07.png"},
        {"Cam/Front", "Cam-Front 2026-04-08 09-05-07.png"}, // no folder out of a name
        {"  ", "Snapshot 2026-04-08 09-05-07.png"},
        {"..", "Snapshot 2026-04-08 09-05-07.png"},
    };
    for (const auto& [camera, name] : cases)
        EXPECT_EQ(SnapshotFileName(QString::fromUtf8(camera), time).toStdString(), name) << camera;
    EXPECT_EQ(SnapshotFolder("/home/ana/Pictures").toStdString(), "/home/ana/Pictures/Lensorva");
}

// A name whose last path part has no extension takes the first pattern inside the filter's
// brackets, so "All (*.png *.jpg)" gives .png. A bare "*" adds nothing. An existing extension,
// even ".v2", stays. A dot in a folder name does not count.
TEST(SnapshotName, ANameWithoutExtensionTakesTheFiltersFirst)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/p/shot1", "PNG Portable Network Graphics (*.png)", "/p/shot1.png"},
        {"/p/shot1", "All (*.png *.jpg)", "/p/shot1.png"},
        {"/p/shot1", "TIFF Image File (*.tiff)", "/p/shot1.tiff"},
        {"/p/shot1.jpg", "PNG Portable Network Graphics (*.png)", "/p/shot1.jpg"}, // the operator's extension holds
        {"/p/shot1.v2", "Bitmaps (*.bmp)", "/p/shot1.v2"},
        {"/p.d/shot1", "Bitmaps (*.bmp)", "/p.d/shot1.bmp"}, // a dot in the folder is no extension
        {"/p/shot1", "All files (*)", "/p/shot1"},
    };
    for (const auto& [name, filter, result] : cases)
        EXPECT_EQ(WithFilterExtension(QString::fromUtf8(name), QString::fromUtf8(filter)).toStdString(), result)
            << name << " " << filter;
}

// The home prefix becomes "~" only when it ends at a folder boundary, so /home/anakin is not
// shortened for /home/ana. A trailing slash on home still matches. A home of "/" leaves paths
// unchanged.
TEST(SnapshotName, TheHomeFolderReadsAsTilde)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/home/ana/Pictures/Lensorva/a.png", "/home/ana", "~/Pictures/Lensorva/a.png"},
        {"/home/ana/Pictures/a.png", "/home/ana/", "~/Pictures/a.png"},
        {"/home/anakin/a.png", "/home/ana", "/home/anakin/a.png"},
        {"/tmp/a.png", "/", "/tmp/a.png"},
    };
    for (const auto& [path, home, shown] : cases)
        EXPECT_EQ(ShortPath(QString::fromUtf8(path), QString::fromUtf8(home)).toStdString(), shown) << path;
}

} // namespace
} // namespace lensorva

namespace lensorva {
namespace {

// A non-empty XDG variable is returned as the folder as it stands. An empty one is ignored, giving
// the desktop's folder or else home, never an empty string. Each variable is restored afterwards
// so later tests see the original environment.
TEST(UserFolders, TheEnvironmentsFoldersWinOverTheDesktopsAndEmptyOnesDoNot)
{
    const struct {
        const char* variable;
        // Each case pairs a variable with the function that reads it.
        QString (*folder)();
    } cases[] = {{"XDG_PICTURES_DIR", PicturesFolder}, {"XDG_VIDEOS_DIR", VideosFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const QByteArray saved = qgetenv(c.variable);
        qputenv(c.variable, "/srv/media/mine");
        EXPECT_EQ(c.folder(), QStringLiteral("/srv/media/mine"));
        qputenv(c.variable, "");
        EXPECT_FALSE(c.folder().isEmpty()) << "the desktop's folder, else home";
        EXPECT_NE(c.folder(), QStringLiteral("/srv/media/mine"));
        // isNull tells an unset variable from one set to empty, so each is restored to the same
        // kind of value it had.
        if (saved.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, saved);
    }
}

} // namespace
} // namespace lensorva
