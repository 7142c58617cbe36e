#include "camera/control_catalogue.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(ControlCatalogue, NamesInPropertyIdOrder)
{
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_Brightness], "VideoProcAmp_Brightness");
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_ColorEnable], "VideoProcAmp_ColorEnable");
    EXPECT_STREQ(VideoProcAmpNames[VideoProcAmp_WhiteBalance], "VideoProcAmp_WhiteBalance");
    EXPECT_STREQ(VideoProcAmpNames[9], "VideoProcAmp_Gain");
    EXPECT_STREQ(CameraControlNames[CameraControl_Pan], "CameraControl_Pan");
    EXPECT_STREQ(CameraControlNames[CameraControl_Exposure], "CameraControl_Exposure");
    EXPECT_STREQ(CameraControlNames[6], "CameraControl_Focus");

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
    EXPECT_EQ(ControlShortName(QStringLiteral("x_") + QString(150, u'y')).size(), 100);
}

TEST(ControlCatalogue, ListTexts)
{
    EXPECT_EQ(ControlListHeader(), QStringLiteral("--- 支援的硬體控制參數 ---"));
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
    EXPECT_EQ(ControlWriteFlags(true), 1);
    EXPECT_EQ(ControlWriteFlags(false), 2);
}

TEST(ControlCatalogue, SnapRoundsHalvesToTheEvenMultiple)
{
    struct Case {
        int position, step, snapped;
    };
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

} // namespace
} // namespace lensorva
