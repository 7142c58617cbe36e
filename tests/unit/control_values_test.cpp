// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_value_keeper.h"
#include "camera/control_values.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "support/printers.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>

namespace lensorva {
namespace {

// QByteArray built from a char pointer stops at the first NUL, so cases that need embedded NULs
// build the array with an explicit length instead.
QByteArray Bytes(const char* text)
{
    return QByteArray(text);
}

// A control group that accepts values inside its ranges and records every write.
class RecordingGroup : public IControlInterface {
public:
    // Ranges are keyed by property id; an id missing from the map is how a camera lacking that
    // control looks.
    explicit RecordingGroup(std::map<int, ControlRange> ranges) : ranges_(std::move(ranges)) { }
    std::optional<ControlRange> GetRange(int property) override
    {
        const auto it = ranges_.find(property);
        return it == ranges_.end() ? std::nullopt : std::optional(it->second);
    }
    bool Set(int property, int32_t value, int32_t flags) override
    {
        // Every attempt is logged as property=value/flags, refused ones included, before the
        // check.
        writes.push_back(QStringLiteral("%1=%2/%3").arg(property).arg(value).arg(flags));
        const auto range = GetRange(property);
        // A write is accepted only inside [Min, Max] and when the flags share a bit with
        // CapsFlags: a range with flags 2 takes manual writes only, and one with 3 takes both.
        return range && value >= range->Min && value <= range->Max && (range->CapsFlags & flags);
    }
    QStringList writes;

private:
    std::map<int, ControlRange> ranges_;
};

TEST(ControlValues, ReadsCatalogueAndDeviceControlsAndReportsWhatItCannotRead)
{
    // Keys and modes match without regard to case, and spaces around = are dropped. A line with no
    // mode is manual, and a non-catalogue name with a number becomes an extra. A value that is not
    // a number, an unknown mode word or an empty value goes to unreadable in file order and leaves
    // the control unset.
    const auto values = ParseControlValues(Bytes("; kept by hand\n"
                                                 "[Camera]\nName=Brio 4K\nIdentity=serial/A1\n"
                                                 "[Controls]\n"
                                                 "VideoProcAmp_Brightness=10 manual\n"
                                                 "videoprocamp_whitebalance = 4600 AUTO\n"
                                                 "CameraControl_Focus=135\n"
                                                 "Power Line Frequency=1\n"
                                                 "VideoProcAmp_Gain=loud\n"
                                                 "CameraControl_Zoom=5 sometimes\n"
                                                 "Backlight=\n"));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->cameraName, "Brio 4K");
    EXPECT_EQ(values->identity, "serial/A1");
    EXPECT_EQ(values->videoProcAmp[VideoProcAmp_Brightness], (KeptControl{10, false}));
    EXPECT_EQ(values->videoProcAmp[VideoProcAmp_WhiteBalance], (KeptControl{4600, true}));
    EXPECT_EQ(values->cameraControl[CameraControl_Focus], (KeptControl{135, false})) << "no mode: manual";
    ASSERT_EQ(values->extras.size(), 1u);
    EXPECT_EQ(values->extras[0], std::make_pair(QStringLiteral("Power Line Frequency"), 1LL));
    EXPECT_EQ(values->unreadable, (QStringList{"VideoProcAmp_Gain", "CameraControl_Zoom", "Backlight"}));
    EXPECT_FALSE(values->videoProcAmp[VideoProcAmp_Gain]);
    // Count covers set catalogue controls and extras: 3 plus 1.
    EXPECT_EQ(values->Count(), 4);
}

TEST(ControlValues, BytesThatAreNotAControlValuesFileAreRefusedWithAReason)
{
    // Each refusal must give a reason: bytes with a NUL (the explicit 16 keeps the bytes after
    // it), invalid UTF-8, no bytes, an INI with neither section, or a Controls section with no
    // entries.
    const std::pair<const char*, QByteArray> cases[] = {
        {"binary", QByteArray("[Camera]\nName=A\0\x01\x02", 16)},
        {"not UTF-8", QByteArray("[Camera]\nName=\xff\xfe\n")},
        {"empty", QByteArray()},
        {"another INI file", QByteArray("[Placement]\nTop=1\n")},
        {"an empty controls section only", QByteArray("[Controls]\n")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        QString error;
        EXPECT_FALSE(ParseControlValues(bytes, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A Controls entry with no Camera section, or a Camera with only a name, is accepted.
    EXPECT_TRUE(ParseControlValues(Bytes("[Controls]\nVideoProcAmp_Hue=3\n"))) << "controls without a camera name";
    EXPECT_TRUE(ParseControlValues(Bytes("[Camera]\nName=A\n"))) << "a camera with nothing kept yet";
}

TEST(ControlValues, WritingKeepsOtherLinesAndReadsBackTheSame)
{
    ControlValues values;
    // The newline tries to smuggle a second key into the Camera section; it comes back as a space.
    values.cameraName = QStringLiteral("Brio\nInjected=1");
    values.identity = QStringLiteral("by-id/usb-046d_Brio_A1-video-index0");
    values.videoProcAmp[VideoProcAmp_Gain] = KeptControl{-3, false};
    values.cameraControl[CameraControl_Exposure] = KeptControl{-6, true};
    values.SetExtra(QStringLiteral("Power Line Frequency"), 2);
    // Names match without regard to case, so this replaces the value, while the spelling first
    // given stays, as the readback shows.
    values.SetExtra(QStringLiteral("power line frequency"), 1); // the same control
    values.SetExtra(QStringLiteral("Evil=Key"), 7);             // cannot be a key: left out
    // Existing lines, a comment and an unknown control included, must survive the write in front
    // of what it adds.
    IniFile ini = IniFile::Parse("; my camera\n[Controls]\nUnknown Control=4\n");
    WriteControlValues(values, ini);

    const QByteArray bytes = ini.Serialize();
    EXPECT_TRUE(bytes.startsWith("; my camera\n[Controls]\nUnknown Control=4\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("CameraControl_Exposure=-6 auto\n"));
    EXPECT_FALSE(bytes.contains("Evil"));
    const auto read = ParseControlValues(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cameraName, "Brio Injected=1") << "a name never adds a line";
    EXPECT_EQ(read->identity, values.identity);
    EXPECT_EQ(read->videoProcAmp, values.videoProcAmp);
    EXPECT_EQ(read->cameraControl, values.cameraControl);
    // Extras read back in file order: the control already in the file, then the one added.
    EXPECT_EQ(read->extras,
              (std::vector<std::pair<QString, long long>>{{"Unknown Control", 4}, {"Power Line Frequency", 1}}));
}

TEST(ControlValues, FileNamesAreSafeAndTellIdentitiesApart)
{
    // Path parts, a device path, a hidden-file name, an empty name, non-ASCII text and an overlong
    // name must each give a flat, visible .ini name under 100 characters.
    const QString names[] = {"../../etc/passwd", "/dev/video0", ".hidden", "", "攝影機 ✓", QString(300, u'x')};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = ControlValuesFileName(name, QString());
        EXPECT_FALSE(file.contains(u'/'));
        EXPECT_FALSE(file.startsWith(u'.'));
        EXPECT_TRUE(file.endsWith(".ini"));
        EXPECT_LT(file.size(), 100);
    }
    // The identity takes part in the name: equal pairs give equal names, and a different or empty
    // identity gives a different one.
    EXPECT_EQ(ControlValuesFileName("Brio", "serial/A"), ControlValuesFileName("Brio", "serial/A"));
    EXPECT_NE(ControlValuesFileName("Brio", "serial/A"), ControlValuesFileName("Brio", "serial/B"));
    EXPECT_NE(ControlValuesFileName("Brio", ""), ControlValuesFileName("Brio", "serial/A"));
    // Cam/1 and Cam_1 share the readable part yet still get different names; the readable part,
    // with spaces turned to underscores, is followed by a dash.
    EXPECT_NE(ControlValuesFileName("Cam/1", ""), ControlValuesFileName("Cam_1", "")) << "same readable part";
    EXPECT_TRUE(ControlValuesFileName("HD Webcam C270", "").startsWith("HD_Webcam_C270-"));
}

TEST(ControlValues, ApplyingWritesEachControlOnceAutoModesFirst)
{
    // White balance allows both modes (flags 3) and brightness manual only (2); zoom runs from 100
    // to 500.
    RecordingGroup video(
        {{VideoProcAmp_Brightness, {-64, 64, 1, 0, 2}}, {VideoProcAmp_WhiteBalance, {2800, 6500, 10, 4600, 3}}});
    RecordingGroup camera({{CameraControl_Focus, {0, 255, 5, 0, 3}}, {CameraControl_Zoom, {100, 500, 1, 100, 2}}});
    ControlValues values;
    values.videoProcAmp[VideoProcAmp_Brightness] = KeptControl{10, false};
    values.videoProcAmp[VideoProcAmp_WhiteBalance] = KeptControl{4000, true};
    values.videoProcAmp[VideoProcAmp_Hue] = KeptControl{1, false}; // not on this camera
    values.cameraControl[CameraControl_Focus] = KeptControl{135, false};
    values.cameraControl[CameraControl_Zoom] = KeptControl{9999, false}; // out of range: refused
    int listed = 0;
    // The third argument is a pair of callbacks for the device's own controls, a lister and a
    // writer; the writer is null here.
    const ApplyReport report = ApplyControlValues(values, &video, &camera,
                                                  {[&] {
                                                       ++listed;
                                                       return std::vector<DeviceControlInfo>{};
                                                   },
                                                   nullptr});
    // Auto values go first: white balance (7) with flag 1 comes before brightness (0) with flag 2.
    // In the camera group, zoom (3) is written before focus (6). Hue, absent from the ranges, is
    // never written.
    EXPECT_EQ(video.writes, (QStringList{"7=4000/1", "0=10/2"}));
    EXPECT_EQ(camera.writes, (QStringList{"3=9999/2", "6=135/2"}));
    EXPECT_EQ(listed, 0) << "no value outside the catalogue: the device controls are not listed";
    // Restored counts the accepted writes (brightness, white balance and focus), and applied holds
    // only those, so the refused zoom is absent.
    EXPECT_EQ(report.restored, 3);
    EXPECT_EQ(report.refused, (QStringList{"CameraControl_Zoom"}));
    EXPECT_EQ(report.skipped, (QStringList{"VideoProcAmp_Hue"}));
    EXPECT_EQ(report.applied.Count(), 3);
    EXPECT_FALSE(report.applied.cameraControl[CameraControl_Zoom]);

    // A camera without a group skips its values.
    const ApplyReport without = ApplyControlValues(values, &video, nullptr, {});
    // With no camera group, that group's values join skipped after the video one, zoom (3) before
    // focus (6).
    EXPECT_EQ(without.skipped, (QStringList{"VideoProcAmp_Hue", "CameraControl_Zoom", "CameraControl_Focus"}));
}

TEST(ControlValues, DeviceControlsAreWrittenSwitchesFirstByName)
{
    // Builds a device control with only id, name and kind set.
    const auto control = [](unsigned id, const char* name, DeviceControlInfo::Kind kind) {
        DeviceControlInfo info;
        info.id = id;
        info.name = name;
        info.kind = kind;
        return info;
    };
    const std::vector<DeviceControlInfo> device = {
        control(1, "Exposure Time, Absolute", DeviceControlInfo::Kind::Integer),
        control(2, "Auto Exposure", DeviceControlInfo::Kind::Menu),
        control(3, "Backlight Switch", DeviceControlInfo::Kind::Boolean),
        control(4, "Reset Pan/Tilt", DeviceControlInfo::Kind::Button),
    };
    ControlValues values;
    values.SetExtra("exposure time, absolute", 300);
    values.SetExtra("Auto Exposure", 1);
    values.SetExtra("Reset Pan/Tilt", 1);
    values.SetExtra("Backlight Switch", 1);
    values.SetExtra("Privacy", 1);
    QStringList writes;
    // The lister returns the four controls; the writer logs each call and refuses id 3.
    const ApplyReport report = ApplyControlValues(values, nullptr, nullptr,
                                                  {[&] { return device; },
                                                   [&](unsigned id, long long value) {
                                                       writes << QStringLiteral("%1=%2").arg(id).arg(value);
                                                       return id != 3;
                                                   }});
    // Names match without regard to case. Menus and booleans are written first, in device order,
    // then the integer. The button is never written and lands in skipped alongside Privacy, which
    // the device lacks.
    EXPECT_EQ(writes, (QStringList{"2=1", "3=1", "1=300"}));
    // Restored counts the two accepted writes, ids 2 and 1.
    EXPECT_EQ(report.restored, 2);
    EXPECT_EQ(report.refused, (QStringList{"Backlight Switch"}));
    EXPECT_EQ(report.skipped, (QStringList{"Reset Pan/Tilt", "Privacy"}));
}

TEST(ControlValues, ANumberWhoseAutoModeIsOnAfterTheSwitchesIsLeftToTheDevice)
{
    // uvcvideo: the exposure time is inactive (and refuses writes) unless the mode is manual (1).
    struct Case {
        long long mode;
        QStringList writes;
    };
    // Manual mode 1 makes the exposure time active, so it is written after the menu. Mode 3 leaves
    // it inactive, and it is not written, yet it still counts as restored and not as refused.
    const Case cases[] = {{1, {"2=1", "1=300"}}, {3, {"2=3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The device starts in mode 3, so the time control is inactive until the menu write
        // changes it.
        long long mode = 3;
        QStringList writes;
        // The lister builds the controls from the current mode on each call, so a listing after
        // the switches sees the new state.
        const auto list = [&] {
            DeviceControlInfo time;
            time.id = 1;
            time.name = "Exposure Time, Absolute";
            time.inactive = mode != 1;
            DeviceControlInfo menu;
            menu.id = 2;
            menu.name = "Auto Exposure";
            menu.kind = DeviceControlInfo::Kind::Menu;
            menu.value = mode;
            return std::vector<DeviceControlInfo>{time, menu};
        };
        ControlValues values;
        values.SetExtra("Exposure Time, Absolute", 300);
        values.SetExtra("Auto Exposure", c.mode);
        const ApplyReport report =
            ApplyControlValues(values, nullptr, nullptr, {list, [&](unsigned id, long long value) {
                                                              writes << QStringLiteral("%1=%2").arg(id).arg(value);
                                                              if (id == 2)
                                                                  mode = value;
                                                              // A write to the menu changes the mode; the time
                                                              // write succeeds only once the mode is 1.
                                                              return id == 2 || mode == 1;
                                                          }});
        EXPECT_EQ(writes, c.writes);
        EXPECT_TRUE(report.refused.isEmpty()) << report.refused.join(", ").toStdString();
        EXPECT_EQ(report.restored, 2);
        // Both extras end up in applied, even when the number was left to the device.
        EXPECT_EQ(report.applied.extras.size(), 2u);
    }
}

TEST(ControlValues, TheReportNamesOnlyWhatHappened)
{
    ApplyReport report;
    // With nothing refused, skipped or unreadable, the summary comes back unchanged.
    EXPECT_EQ(ControlValuesReport("restored 2", report, {}), "restored 2");
    report.refused = QStringList{"A", "B"};
    report.skipped = QStringList{"C"};
    // Parts follow in a fixed order (refused, not on this camera, unreadable), each led by "; "
    // with its names joined by ", ".
    EXPECT_EQ(ControlValuesReport("restored 2", report, {"D"}),
              "restored 2; refused: A, B; not on this camera: C; unreadable: D");
}

class ControlValueKeeperTest : public testing::Test {
protected:
    // Where the keeper under dir keeps the file for this name and identity.
    QString PathOf(const QString& name, const QString& identity) const
    {
        return dir.filePath(ControlValuesFileName(name, identity));
    }
    QTemporaryDir dir;
};

TEST_F(ControlValueKeeperTest, KeepsEachCameraInItsOwnFileAndSavesOnlyOnFlush)
{
    // Bind reports no values when no file exists. Record returns true only when the value changes,
    // and nothing reaches disk before Flush, which returns the problems met and is empty on
    // success.
    ControlValueKeeper keeper(dir.path());
    EXPECT_FALSE(keeper.Bind("Brio", "serial/A").values) << "nothing kept yet";
    EXPECT_TRUE(keeper.Record(false, VideoProcAmp_Brightness, {10, false}));
    EXPECT_FALSE(keeper.Record(false, VideoProcAmp_Brightness, {10, false})) << "no change, no save due";
    EXPECT_FALSE(QFile::exists(PathOf("Brio", "serial/A")));
    EXPECT_TRUE(keeper.Flush().isEmpty());
    EXPECT_TRUE(QFile::exists(PathOf("Brio", "serial/A")));

    // Binding another camera saves what is pending for the first.
    EXPECT_TRUE(keeper.Record(true, CameraControl_Focus, {135, true}));
    // Binding another camera flushes what was pending for the previous one, so focus is on disk
    // before serial/B is read.
    const auto other = keeper.Bind("Brio", "serial/B");
    EXPECT_TRUE(other.problem.isEmpty());
    EXPECT_FALSE(other.values);
    const auto back = keeper.Bind("Brio", "serial/A");
    ASSERT_TRUE(back.values);
    EXPECT_EQ(back.values->videoProcAmp[VideoProcAmp_Brightness], (KeptControl{10, false}));
    EXPECT_EQ(back.values->cameraControl[CameraControl_Focus], (KeptControl{135, true}));
    // serial/B is bound but nothing is recorded for it, so no flush creates its file.
    EXPECT_FALSE(QFile::exists(PathOf("Brio", "serial/B"))) << "nothing written, no file";
}

TEST_F(ControlValueKeeperTest, AnUnreadableFileIsReportedAndMovedAsideBeforeAnythingIsSaved)
{
    const QString path = PathOf("Brio", "");
    // Binary bytes with embedded NULs; the explicit length of 11 keeps them all.
    const std::string junk("\x89PNG\r\n\x1a\n\0\0\0", 11);
    test::WriteFile(dir, ControlValuesFileName("Brio", ""), junk);
    ControlValueKeeper keeper(dir.path());
    const auto bound = keeper.Bind("Brio", "");
    EXPECT_FALSE(bound.values);
    // Bind reports the file by its path and leaves it as it was.
    EXPECT_TRUE(bound.problem.contains(path)) << bound.problem.toStdString();
    EXPECT_EQ(test::ReadFile(path.toStdString()), junk) << "reading never changes it";

    keeper.Record(false, VideoProcAmp_Gain, {4, false});
    // The first flush moves the unreadable file to path.corrupt, names that in its one problem,
    // then writes a fresh file with the recorded value.
    const QStringList problems = keeper.Flush();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(path + ".corrupt")) << problems[0].toStdString();
    EXPECT_EQ(test::ReadFile((path + ".corrupt").toStdString()), junk);
    const auto saved = ParseControlValues(QByteArray::fromStdString(test::ReadFile(path.toStdString())));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->videoProcAmp[VideoProcAmp_Gain], (KeptControl{4, false}));
}

TEST_F(ControlValueKeeperTest, TwoKeepersOfOneFileLoseNoneOfEachOthersValues)
{
    ControlValueKeeper first(dir.path());
    ControlValueKeeper second(dir.path());
    first.Bind("Brio", "serial/A");
    second.Bind("Brio", "serial/A");
    first.Record(false, VideoProcAmp_Brightness, {10, false});
    // Each flush rereads the file and writes only its own keeper's changes since the last save.
    EXPECT_TRUE(first.Flush().isEmpty());
    second.Record(false, VideoProcAmp_Contrast, {5, false});
    EXPECT_TRUE(second.Flush().isEmpty());
    // The first still holds Brightness 10 from its own write, but only its new write goes in.
    second.Record(false, VideoProcAmp_Brightness, {20, false});
    EXPECT_TRUE(second.Flush().isEmpty());
    first.Record(true, CameraControl_Focus, {135, true});
    // Had first written back everything it held, brightness would return to 10; the saved file
    // keeps second's 20.
    EXPECT_TRUE(first.Flush().isEmpty());

    const auto saved =
        ParseControlValues(QByteArray::fromStdString(test::ReadFile(PathOf("Brio", "serial/A").toStdString())));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->videoProcAmp[VideoProcAmp_Brightness], (KeptControl{20, false}));
    EXPECT_EQ(saved->videoProcAmp[VideoProcAmp_Contrast], (KeptControl{5, false}));
    EXPECT_EQ(saved->cameraControl[CameraControl_Focus], (KeptControl{135, true}));
    EXPECT_EQ(first.Values().videoProcAmp[VideoProcAmp_Brightness], (KeptControl{20, false})) << "a save also reads";
}

TEST_F(ControlValueKeeperTest, ASaveWaitsForAnotherProgramsSaveAndKeepsItsValues)
{
    ControlValueKeeper mine(dir.path());
    mine.Bind("Brio", "serial/A");
    mine.Record(false, VideoProcAmp_Brightness, {10, false});
    const QString path = PathOf("Brio", "serial/A");
    std::future<QStringList> saving;
    {
        // Another program in the middle of its save: it holds the lock, then replaces the file.
        const FileLock theirs(path, 0);
        ASSERT_TRUE(theirs.IsHeld());
        // Flush runs on another thread so this one can keep holding the lock; it must still be
        // waiting after 300 ms.
        saving = std::async(std::launch::async, [&] { return mine.Flush(); });
        EXPECT_EQ(saving.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << "saved while another program held the file";
        ControlValues values;
        values.cameraName = QStringLiteral("Brio");
        values.Catalogue(false, VideoProcAmp_Contrast) = KeptControl{5, false};
        IniFile ini;
        WriteControlValues(values, ini);
        // The other program's save, made while its lock is held, puts contrast 5 in the file.
        ASSERT_TRUE(ini.Save(path));
    }
    // Leaving the scope releases the lock; the flush then reads contrast 5 and adds brightness 10
    // without erasing it.
    EXPECT_TRUE(saving.get().isEmpty());
    const auto saved = ParseControlValues(QByteArray::fromStdString(test::ReadFile(path.toStdString())));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->videoProcAmp[VideoProcAmp_Brightness], (KeptControl{10, false}));
    EXPECT_EQ(saved->videoProcAmp[VideoProcAmp_Contrast], (KeptControl{5, false}));
}

TEST_F(ControlValueKeeperTest, AFileJustCreatedByAnotherKeeperIsNoCorruptFile)
{
    // An empty file, as another keeper may leave between creating and writing it, is read as
    // nothing kept yet, not as damage.
    test::WriteFile(dir, ControlValuesFileName("Brio", ""), "");
    ControlValueKeeper keeper(dir.path());
    const auto bound = keeper.Bind("Brio", "");
    EXPECT_FALSE(bound.values);
    EXPECT_TRUE(bound.problem.isEmpty()) << bound.problem.toStdString();
    keeper.Record(false, VideoProcAmp_Gain, {4, false});
    EXPECT_TRUE(keeper.Flush().isEmpty());
    EXPECT_FALSE(QFile::exists(PathOf("Brio", "") + ".corrupt"));
}

TEST_F(ControlValueKeeperTest, ANameWithANulIsCutThereAndReadsBack)
{
    const QString name = QStringLiteral("Sim cam") + QChar(0) + QStringLiteral("hidden");
    const QString identity = QStringLiteral("serial/7") + QChar(0) + QStringLiteral("x");
    // Name and identity are both cut at the NUL before the file name is made, so both spellings
    // share one file.
    EXPECT_EQ(ControlValuesFileName(name, identity), ControlValuesFileName("Sim cam", "serial/7"));
    ControlValueKeeper keeper(dir.path());
    keeper.Bind(name, identity);
    keeper.Record(false, VideoProcAmp_Gain, {4, false});
    // An extra whose name holds a NUL is dropped rather than cut, as the readback shows.
    keeper.RecordExtra(QStringLiteral("Odd") + QChar(0) + QStringLiteral("name"), 1);
    EXPECT_TRUE(keeper.Flush().isEmpty());
    keeper.Unbind();

    const auto again = keeper.Bind(name, identity);
    EXPECT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
    ASSERT_TRUE(again.values);
    EXPECT_EQ(again.values->videoProcAmp[VideoProcAmp_Gain], (KeptControl{4, false}));
    EXPECT_TRUE(again.values->extras.empty()) << "a control name with a NUL is not kept";
    const auto saved =
        ParseControlValues(QByteArray::fromStdString(test::ReadFile(PathOf(name, identity).toStdString())));
    ASSERT_TRUE(saved);
    // The file stores the cut forms.
    EXPECT_EQ(saved->cameraName, "Sim cam");
    EXPECT_EQ(saved->identity, "serial/7");
}

} // namespace
} // namespace lensorva

namespace lensorva {
namespace {

using test::ReadFile;
using test::WriteFile;

TEST_F(ControlValueKeeperTest, AControlReachedInTwoFormsIsKeptOnce)
{
    const QString path = PathOf("Webcam", "");
    // The file holds the exposure in both forms, the catalogue line and the device's mode and time
    // lines, with a comment between them.
    const std::string original =
        "[Camera]\nName=Webcam\n[Controls]\n; the operator's note\nCameraControl_Exposure=-8 auto\n"
        "Auto Exposure=1\nExposure Time, Absolute=250\nPower Line Frequency=1\n";
    WriteFile(dir, ControlValuesFileName("Webcam", ""), original);
    ControlValueKeeper keeper(dir.path());
    ASSERT_TRUE(keeper.Bind("Webcam", "").values);
    // The true argument picks the camera-control group, as in Record; each call links one device
    // control name to the catalogue entry.
    keeper.LinkExtra("Auto Exposure", true, CameraControl_Exposure);
    keeper.LinkExtra("Exposure Time, Absolute", true, CameraControl_Exposure);
    // With a linked device form already kept, the catalogue value is dropped from Values.
    EXPECT_FALSE(keeper.Values().cameraControl[CameraControl_Exposure]) << "both kept: the device's exact form stays";
    EXPECT_TRUE(keeper.HasLinkedExtra(true, CameraControl_Exposure));
    EXPECT_FALSE(keeper.HasLinkedExtra(true, CameraControl_Focus));
    // Dropping the catalogue form is a change like any other: kept until the flush saves it.
    EXPECT_EQ(ReadFile(path.toStdString()), original);
    EXPECT_TRUE(keeper.Flush().isEmpty());
    // The flush removes only the catalogue line, keeps the comment and the other lines, and writes
    // an Identity line, empty here, after Name.
    EXPECT_EQ(ReadFile(path.toStdString()),
              "[Camera]\nName=Webcam\nIdentity=\n[Controls]\n; the operator's note\nAuto Exposure=1\n"
              "Exposure Time, Absolute=250\nPower Line Frequency=1\n");

    // The panel's form replaces the device's, and the reverse.
    EXPECT_TRUE(keeper.Record(true, CameraControl_Exposure, {-5, true}));
    EXPECT_FALSE(keeper.HasLinkedExtra(true, CameraControl_Exposure));
    EXPECT_TRUE(keeper.Flush().isEmpty());
    std::string file = ReadFile(path.toStdString());
    EXPECT_NE(file.find("CameraControl_Exposure=-5 auto\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("Exposure Time"), std::string::npos) << file;
    EXPECT_EQ(file.find("Auto Exposure"), std::string::npos) << file;
    EXPECT_NE(file.find("Power Line Frequency=1\n"), std::string::npos) << "not linked: untouched";

    // A linked name matches without regard to case, and recording it drops the catalogue form; the
    // line is written in the spelling just given.
    EXPECT_TRUE(keeper.RecordExtra("exposure time, absolute", 300));
    EXPECT_FALSE(keeper.Values().cameraControl[CameraControl_Exposure]);
    EXPECT_TRUE(keeper.Flush().isEmpty());
    file = ReadFile(path.toStdString());
    EXPECT_EQ(file.find("CameraControl_Exposure"), std::string::npos) << file;
    EXPECT_NE(file.find("exposure time, absolute=300\n"), std::string::npos) << file;

    // Imported values follow the same rule.
    ControlValues imported;
    imported.Catalogue(true, CameraControl_Exposure) = KeptControl{-7, false};
    // RecordAll applies the same rule to imported values: the catalogue value replaces the linked
    // forms.
    EXPECT_TRUE(keeper.RecordAll(imported));
    EXPECT_FALSE(keeper.HasLinkedExtra(true, CameraControl_Exposure));
    EXPECT_EQ(keeper.Values().cameraControl[CameraControl_Exposure], (KeptControl{-7, false}));

    // Between two saves the forms take turns: the last one recorded is what the file keeps.
    EXPECT_TRUE(keeper.RecordExtra("Exposure Time, Absolute", 310));
    EXPECT_TRUE(keeper.Record(true, CameraControl_Exposure, {-6, false}));
    EXPECT_TRUE(keeper.Flush().isEmpty());
    file = ReadFile(path.toStdString());
    EXPECT_NE(file.find("CameraControl_Exposure=-6 manual\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("Exposure Time"), std::string::npos) << file;
    EXPECT_TRUE(keeper.RecordExtra("Exposure Time, Absolute", 320));
    EXPECT_TRUE(keeper.Flush().isEmpty());
    file = ReadFile(path.toStdString());
    EXPECT_EQ(file.find("CameraControl_Exposure"), std::string::npos) << file;
    EXPECT_NE(file.find("Exposure Time, Absolute=320\n"), std::string::npos) << file;
}

} // namespace
} // namespace lensorva
