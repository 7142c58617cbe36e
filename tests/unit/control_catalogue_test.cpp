// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <tuple>

namespace lensorva {
namespace {

TEST(ControlCatalogue, NamesInPropertyIdOrder)
{
    // Both name arrays are indexed by property id; the bare 9 and 6 pin Gain and Focus to those
    // slots, so reordering either array breaks them.
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_Brightness], "VideoProcAmp_Brightness");
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_ColorEnable], "VideoProcAmp_ColorEnable");
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_WhiteBalance], "VideoProcAmp_WhiteBalance");
    EXPECT_STREQ(VideoProcAmpNames[9], "VideoProcAmp_Gain");
    EXPECT_STREQ(CameraControlNames[CameraControl_Pan], "CameraControl_Pan");
    EXPECT_STREQ(CameraControlNames[CameraControl_Exposure], "CameraControl_Exposure");
    EXPECT_STREQ(CameraControlNames[6], "CameraControl_Focus");

    // Walking both arrays in order gives 17 short names, ten video-processing then seven camera
    // controls, each the text after the first underscore.
    QStringList shortNames;
    for (const char* name : VideoProcAmpNames)
        shortNames << ControlShortName(QString::fromLatin1(name));
    for (const char* name : CameraControlNames)
        shortNames << ControlShortName(QString::fromLatin1(name));
    EXPECT_EQ(shortNames, (QStringList{"Brightness", "Contrast", "Hue", "Saturation", "Sharpness", "Gamma",
                                       "ColorEnable", "WhiteBalance", "BacklightCompensation", "Gain", "Pan", "Tilt",
                                       "Roll", "Zoom", "Exposure", "Iris", "Focus"}));
    EXPECT_EQ(ControlShortName(QStringLiteral("A_b_c")), QStringLiteral("b_c")) << "after the first _ only";
    EXPECT_EQ(ControlShortName(QStringLiteral("plain")), QStringLiteral("plain"));
    // "x_" plus 150 y's leaves 150 characters after the underscore, which are cut to 100.
    EXPECT_EQ(ControlShortName(QStringLiteral("x_") + QString(150, u'y')).size(), 100);
}

TEST(ControlCatalogue, ListTexts)
{
    // These texts are compared exactly, Chinese wording included, so a change to the format
    // strings must be made here too.
    EXPECT_EQ(ControlListHeader(), QStringLiteral("--- 支援的硬體控制參數 ---"));
    // Range fields in brace order are min, max, step, default and flags, as the printed text
    // shows.
    EXPECT_EQ(ControlRangeText(QStringLiteral("VideoProcAmp_Brightness"), {-64, 64, 1, 0, 2}),
              QStringLiteral("VideoProcAmp_Brightness: -64 到 64 (步進 1) default 0 flag:2"));
    EXPECT_EQ(ControlRangeText(QStringLiteral("CameraControl_Exposure"), {-11, -2, 1, -6, 3}),
              QStringLiteral("CameraControl_Exposure: -11 到 -2 (步進 1) default -6 flag:3"));
    EXPECT_EQ(ControlNotSupportedText(QStringLiteral("CameraControl_Roll")),
              QStringLiteral("CameraControl_Roll: not support"));
}

TEST(ControlCatalogue, StatusTexts)
{
    EXPECT_EQ(CameraControlValueStatus(QStringLiteral("CameraControl_Exposure"), -5),
              QStringLiteral("CameraControl, CameraControl_Exposure , value: -5"));
    EXPECT_EQ(VideoProcAmpValueStatus(QStringLiteral("VideoProcAmp_Gain"), 12),
              QStringLiteral("VideoProcAmp, VideoProcAmp_Gain , value: 12"));
    EXPECT_EQ(AutoModeStatus(QStringLiteral("VideoProcAmp_WhiteBalance"), true),
              QStringLiteral("Set Auto, VideoProcAmp_WhiteBalance ,Auto "));
    EXPECT_EQ(AutoModeStatus(QStringLiteral("CameraControl_Focus"), false),
              QStringLiteral("Set Auto, CameraControl_Focus ,Manual "));
    // Writing flags are 1 for auto and 2 for manual.
    EXPECT_EQ(ControlWriteFlags(true), 1);
    EXPECT_EQ(ControlWriteFlags(false), 2);
}

TEST(ControlCatalogue, SnapRoundsHalvesToTheEvenMultiple)
{
    struct Case {
        int position, step, snapped;
    };
    // Ties go to the even multiple: 135 with step 2 sits between 134 (67 times 2) and 136 (68
    // times 2), so it becomes 136, and 15 and 25 with step 10 both go to 20. Negative positions
    // mirror positive ones, step 0 returns the position as is, and a negative step acts like its
    // magnitude. At the int limits the nearer multiple does not fit, so 2147483647 goes down to
    // 2147483640 and the minimum goes up to -2147483640.
    const Case cases[] = {
        {137, 5, 135},
        {135, 2, 136},
        {137, 2, 136},
        {129, 2, 128},
        {136, 2, 136},
        {138, 5, 140},
        {0, 5, 0},
        {-137, 5, -135},
        {-135, 2, -136},
        {-137, 2, -136},
        {-129, 2, -128},
        {7, 1, 7},
        {15, 10, 20},
        {25, 10, 20},
        {4, 0, 4},
        {137, -5, 135},
        {2147483647, 10, 2147483640},
        {-2147483647 - 1, 10, -2147483640},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToStep(c.position, c.step), c.snapped) << c.position << " step " << c.step;
}

TEST(ControlCatalogue, ValueTextsCarryTheControlsUnit)
{
    // White balance gets K, and pan and roll get degrees. Exposure is read as a power of two in
    // seconds, so -7 gives 1/128 s and 2 gives 4 s, while -31 is printed bare. Brightness and
    // focus carry no unit.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"VideoProcAmp_Brightness", -12, "-12"},   {"VideoProcAmp_WhiteBalance", 4600, "4600 K"},
        {"CameraControl_Pan", -15, "-15\u00b0"},   {"CameraControl_Roll", 0, "0\u00b0"},
        {"CameraControl_Exposure", -7, "1/128 s"}, {"CameraControl_Exposure", 0, "1 s"},
        {"CameraControl_Exposure", 2, "4 s"},      {"CameraControl_Exposure", -31, "-31"},
        {"CameraControl_Focus", 135, "135"},
    };
    for (const auto& [name, value, text] : cases)
        EXPECT_EQ(ControlValueText(QString::fromLatin1(name), value), QString::fromUtf8(text)) << name << " " << value;
}

// Rows by support: v = video processing (10), c = camera control (7); "1" supported.
TEST(ControlPanelRows, UnsupportedRowsLeaveTheirPlacesToTheNextOnes)
{
    // Each string holds one character per row in catalogue order, with '1' meaning supported.
    struct Case {
        const char* what;
        const char* videoProcAmp;
        const char* cameraControl;
        bool showUnsupported;
        // For each supported row in catalogue order: column and place ("0.0 0.1 1.0 ...").
        const char* places;
    };
    // Hidden rows give their slots to later ones. Ten video rows and two camera rows split 7 and
    // 5, and sixteen rows split 8 and 8. Groups that fit keep video in column 0 and camera in
    // column 1. With showUnsupported on, every row keeps its designed place.
    const Case cases[] = {
        {"all supported: as designed", "1111111111", "1111111", false,
         "0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2 1.3 1.4 1.5 1.6"},
        {"each group fits its column", "1000000101", "0000111", false, "0.0 0.1 0.2 1.0 1.1 1.2"},
        {"ten and two: the left column stops at 7", "1111111111", "0000101", false,
         "0.0 0.1 0.2 0.3 0.4 0.5 0.6 1.0 1.1 1.2 1.3 1.4"},
        {"sixteen: halves", "1111111111", "1111110", false,
         "0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 1.0 1.1 1.2 1.3 1.4 1.5 1.6 1.7"},
        {"camera controls only", "0000000000", "1010000", false, "1.0 1.1"},
        {"nothing supported", "0000000000", "0000000", false, ""},
        {"unsupported shown too: every row as designed", "1000000000", "0000001", true,
         "0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2 1.3 1.4 1.5 1.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<bool, 10> video{};
        std::array<bool, 7> camera{};
        for (size_t i = 0; i < video.size(); ++i)
            video[i] = c.videoProcAmp[i] == '1';
        for (size_t i = 0; i < camera.size(); ++i)
            camera[i] = c.cameraControl[i] == '1';
        const auto places = PlaceControlRows(video, camera, c.showUnsupported);
        // PlaceControlRows returns one place per catalogue row, 17 in every case here, visible or
        // not.
        ASSERT_EQ(places.size(), 17u);
        QStringList shown;
        for (size_t i = 0; i < places.size(); ++i) {
            const bool supported = i < 10 ? video[i] : camera[i - 10];
            // With showUnsupported off, only unsupported rows may be hidden; shown rows are listed
            // as column.slot in row order.
            if (places[i].visible)
                shown << QStringLiteral("%1.%2").arg(places[i].column).arg(places[i].slot);
            else
                EXPECT_FALSE(supported || c.showUnsupported) << "row " << i << " hidden";
        }
        EXPECT_EQ(shown.join(' ').toStdString(), c.places);
    }
}

} // namespace
} // namespace lensorva
