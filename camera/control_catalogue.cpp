// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_catalogue.h"

#include <QCoreApplication>

#include <cstdlib>
#include <limits>

namespace lensorva {

QString ControlShortName(const QString& name)
{
    // Without a "_", indexOf gives -1 and mid(0) keeps the whole name. "VideoProcAmp_Gain" gives
    // index 12 and so "Gain".
    const qsizetype separator = name.indexOf(u'_');
    return name.mid(separator + 1).left(100);
}

QString ControlDisplayName(const QString& name)
{
    // Translated in the panel's own context: the C and Chinese locales keep the short name.
    static const char* const kShortNames[] = {QT_TRANSLATE_NOOP("ControlPanel", "Brightness"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Contrast"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Hue"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Saturation"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Sharpness"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Gamma"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "ColorEnable"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "WhiteBalance"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "BacklightCompensation"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Gain"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Pan"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Tilt"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Roll"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Zoom"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Exposure"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Iris"),
                                              QT_TRANSLATE_NOOP("ControlPanel", "Focus")};
    const QString shortName = ControlShortName(name);
    // Only the short names in the list are translated. Any other short name is returned as it is.
    // QT_TRANSLATE_NOOP only marks the strings, and the lookup happens in translate.
    for (const char* known : kShortNames)
        if (shortName == QLatin1String(known))
            return QCoreApplication::translate("ControlPanel", known);
    return shortName;
}

QString ControlValueText(const QString& name, int value)
{
    const QString shortName = ControlShortName(name);
    if (shortName == QLatin1String("WhiteBalance"))
        return QStringLiteral("%1 K").arg(value);
    if (shortName == QLatin1String("Pan") || shortName == QLatin1String("Tilt") || shortName == QLatin1String("Roll"))
        return QStringLiteral("%1\u00b0").arg(value);
    if (shortName == QLatin1String("Exposure")) {
        // 2^value seconds: 1/128 s for -7, 2 s for 1. Beyond a whole int the number alone.
        if (value < -30 || value > 30)
            return QString::number(value);
        if (value < 0)
            return QStringLiteral("1/%1 s").arg(1LL << -value);
        return QStringLiteral("%1 s").arg(1LL << value);
    }
    return QString::number(value);
}

QString ControlListHeader()
{
    // This uses the "ControlCatalogue" context, which is apart from the "ControlPanel" context the
    // control names are translated in.
    return QCoreApplication::translate("ControlCatalogue", "--- 支援的硬體控制參數 ---");
}

QString ControlRangeText(const QString& name, const ControlRange& range)
{
    // Each chained arg fills the lowest remaining marker, so the six values land in %1 to %6 in
    // this order, wherever a translation puts the markers.
    return QCoreApplication::translate("ControlCatalogue", "%1: %2 到 %3 (步進 %4) default %5 flag:%6")
        .arg(name)
        .arg(range.Min)
        .arg(range.Max)
        .arg(range.SteppingDelta)
        .arg(range.Default)
        .arg(range.CapsFlags);
}

QString ControlNotSupportedText(const QString& name)
{
    return QCoreApplication::translate("ControlCatalogue", "%1: not support").arg(name);
}

QString VideoProcAmpValueStatus(const QString& name, int value)
{
    return QCoreApplication::translate("ControlCatalogue", "VideoProcAmp, %1 , value: %2").arg(name).arg(value);
}

QString CameraControlValueStatus(const QString& name, int value)
{
    return QCoreApplication::translate("ControlCatalogue", "CameraControl, %1 , value: %2").arg(name).arg(value);
}

QString AutoModeStatus(const QString& name, bool automatic)
{
    // Each mode is its own source string, so a translation can word the two apart.
    return automatic ? QCoreApplication::translate("ControlCatalogue", "Set Auto, %1 ,Auto ").arg(name)
                     : QCoreApplication::translate("ControlCatalogue", "Set Auto, %1 ,Manual ").arg(name);
}

int SnapToStep(int position, int step)
{
    if (step == 0)
        return position;
    // Exact integer arithmetic: round(position / step) * step, ties to the even quotient.
    const long long divisor = std::llabs(static_cast<long long>(step));
    const long long value = position;
    long long quotient = value / divisor;
    long long remainder = value % divisor;
    // Division truncates toward zero. For -7 and step 3 it gives quotient -2 and remainder -1,
    // which this turns into -3 and 2, so the remainder always lies in [0, divisor).
    if (remainder < 0) { // floor division
        remainder += divisor;
        --quotient;
    }
    const long long twice = 2 * remainder;
    // Example: 7 with step 2 gives quotient 3 and remainder 1, a tie with an odd quotient, so the
    // quotient becomes 4 and the result 8. 5 with step 2 ties at the even quotient 2 and stays at
    // 4.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        ++quotient;
    const long long snapped = quotient * divisor;
    // A multiple beyond the int range cannot be shown: stay on the nearest one inside.
    if (snapped > std::numeric_limits<int>::max())
        return static_cast<int>(snapped - divisor);
    if (snapped < std::numeric_limits<int>::min())
        return static_cast<int>(snapped + divisor);
    return static_cast<int>(snapped);
}

QString NoPropertyPagesMessage()
{
    return QCoreApplication::translate("ControlCatalogue", "此設備不支援標準屬性頁。");
}

} // namespace lensorva
