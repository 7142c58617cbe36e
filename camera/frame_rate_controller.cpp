// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/frame_rate_controller.h"

#include "camera/camera_choice.h"
#include "camera/format_item.h"
#include "platform/camera_backend.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRect>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace lensorva {

QString FrameRateText(double framesPerSecond)
{
    // Six significant digits: 29.97 gives "29.97 fps" and 30.0 gives "30 fps".
    return QString::number(framesPerSecond, 'g', 6) + QStringLiteral(" fps");
}

std::optional<double> NearestRate(const std::vector<double>& offered, double framesPerSecond)
{
    std::optional<double> nearest;
    for (const double rate : offered) {
        const double distance = std::abs(rate - framesPerSecond);
        // A tie goes to the higher rate: for offered {30, 25} and 27.5, both are 2.5 away and 30
        // wins. An empty list leaves nearest as nullopt.
        if (!nearest || distance < std::abs(*nearest - framesPerSecond) ||
            (distance == std::abs(*nearest - framesPerSecond) && rate > *nearest))
            nearest = rate;
    }
    return nearest;
}

FrameRateController::FrameRateController(ICameraBackend& backend, ILogSink& log, QWidget& parent,
                                         const ICameraChoice& choice, std::function<QString()> settingsPath,
                                         QObject* owner)
    : QObject(owner), FBackend(backend), FLog(log), FChoice(choice), FSettingsPath(std::move(settingsPath)),
      FLabel(new QLabel(&parent)), FBox(new QComboBox(&parent))
{
    setObjectName(QStringLiteral("FrameRateController"));
    FLabel->setObjectName(QStringLiteral("lblFrameRate"));
    FLabel->setText(QCoreApplication::translate("FrameRateController", "Frame rate"));
    FBox->setObjectName(QStringLiteral("cbFrameRate"));
    FBox->setToolTip(QCoreApplication::translate("FrameRateController",
                                                 "Frames per second the camera is asked for when the capture starts"));
    FLabel->setBuddy(FBox);
    // The box stays disabled until ListRates finds more than one rate.
    FBox->setEnabled(false);
    // activated fires only on the operator's choice, not on setCurrentIndex, so selections made in
    // code are not kept or announced.
    connect(FBox, &QComboBox::activated, this, [this](int index) { OperatorChoseRate(index); });
}

FrameRateController::~FrameRateController() = default;

void FrameRateController::Place(const QRect& row)
{
    // The label takes its hinted width plus 6, capped at half the row, and the box gets the rest.
    // For a 200-wide row with an 80 hint, the label is 86 and the box is 114.
    const int labelWidth = std::min(row.width() / 2, FLabel->sizeHint().width() + 6);
    FLabel->setGeometry(row.x(), row.y(), labelWidth, row.height());
    FBox->setGeometry(row.x() + labelWidth, row.y(), row.width() - labelWidth, row.height());
}

void FrameRateController::ListRates()
{
    const int camera = FChoice.SelectedCamera();
    const std::optional<QString> format = FChoice.ChosenFormat();
    // The list is cleared first, so with no camera or no format the box ends up empty and
    // disabled.
    FRates.clear();
    if (camera >= 0 && format) {
        const ParsedFormat parsed = ParseFormatItem(*format);
        // The whole code: the item's four characters ("RGB2") name no format of the camera.
        FRates = FBackend.FrameRates(camera, {parsed.Width, parsed.Height, ItemFormatCode(*format).toStdString()});
        // Sorting highest first makes box row i match FRates[i], which ChosenRate and
        // OperatorChoseRate rely on.
        std::sort(FRates.begin(), FRates.end(), std::greater<>());
    }
    // The box's own signals stay quiet while it is refilled and reselected.
    const QSignalBlocker blocker(FBox);
    FBox->clear();
    for (const double rate : FRates)
        FBox->addItem(FrameRateText(rate), rate);
    FBox->setEnabled(FRates.size() > 1);
    if (FRates.empty())
        return;
    const std::optional<double> kept = KeptRate();
    // A kept rate may not be offered by this format, so it is snapped to the nearest one. The
    // early return above keeps FRates non-empty, so NearestRate has a value.
    SelectRate(kept ? *NearestRate(FRates, *kept) : FRates.front());
}

std::optional<double> FrameRateController::ChosenRate() const
{
    // One rate leaves nothing to choose: the device runs at it without being asked.
    const int index = FBox->currentIndex();
    // This also guards against index -1 when the box is empty.
    if (FRates.size() < 2 || index < 0 || index >= static_cast<int>(FRates.size()))
        return std::nullopt;
    return FRates[static_cast<std::size_t>(index)];
}

std::optional<double> FrameRateController::SelectNearest(double framesPerSecond)
{
    const std::optional<double> nearest = NearestRate(FRates, framesPerSecond);
    if (!nearest)
        return std::nullopt;
    // The rate is selected and kept, but RateChosen is not emitted.
    SelectRate(*nearest);
    KeepRate(*nearest);
    return nearest;
}

void FrameRateController::SelectRate(double framesPerSecond)
{
    // The match is exact, and holds because every caller passes a value taken from FRates.
    const auto found = std::find(FRates.begin(), FRates.end(), framesPerSecond);
    if (found == FRates.end())
        return;
    const QSignalBlocker blocker(FBox);
    FBox->setCurrentIndex(static_cast<int>(found - FRates.begin()));
}

void FrameRateController::OperatorChoseRate(int index)
{
    // Indexes outside the list, such as -1, are ignored.
    if (index < 0 || index >= static_cast<int>(FRates.size()))
        return;
    const double rate = FRates[static_cast<std::size_t>(index)];
    // The rate is kept and logged before RateChosen, so listeners see it already saved.
    KeepRate(rate);
    FLog.AddLog(QStringLiteral("Frame rate: ") + FrameRateText(rate));
    emit RateChosen(rate);
}

QString FrameRateController::CameraKey() const
{
    // What tells the camera apart when it has that, else its name.
    const int index = FChoice.SelectedCamera();
    // With no camera, the key is empty, and nothing is read or kept.
    if (index < 0)
        return {};
    const QString identity = QString::fromStdString(FBackend.CameraIdentity(index));
    return identity.isEmpty() ? FChoice.CameraName(index) : identity;
}

QString FrameRateController::KeyOfChoice() const
{
    const std::optional<QString> format = FChoice.ChosenFormat();
    const QString camera = CameraKey();
    if (!format || camera.isEmpty())
        return {};
    // "=" would end the key in the settings file.
    QString key = camera + QStringLiteral(" | ") + format->trimmed();
    // For example, camera "Cam" with item "Res: 640x480 | Format: YUY2 " gives "Cam | Res: 640x480
    // | Format: YUY2", since the trailing blank is trimmed.
    return key.replace(u'=', u'_');
}

std::optional<double> FrameRateController::KeptRate() const
{
    const QString key = KeyOfChoice();
    // The path function may be empty, which means nothing is stored.
    if (key.isEmpty() || !FSettingsPath)
        return std::nullopt;
    // The file is read again on each call, so changes made elsewhere are picked up.
    const std::optional<IniFile> ini = IniFile::Load(FSettingsPath());
    const std::optional<QString> text = ini ? ini->Value(SectionName(), key) : std::nullopt;
    bool number = false;
    const double rate = text ? text->toDouble(&number) : 0.0;
    // This rejects text that is not a number, zero, negatives, NaN (which fails rate > 0) and
    // infinity.
    if (!number || !(rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

void FrameRateController::KeepRate(double framesPerSecond)
{
    const QString key = KeyOfChoice();
    if (key.isEmpty() || !FSettingsPath)
        return;
    const QString path = FSettingsPath();
    QString problem;
    std::optional<IniFile> ini = IniFile::Load(path, &problem);
    if (!ini) {
        FLog.AddLog(QStringLiteral("Frame rate not kept: ") + problem);
        return;
    }
    // Ten significant digits are stored, more than the six shown, so the kept rate matches the
    // offered one on reading.
    ini->WriteString(SectionName(), key, QString::number(framesPerSecond, 'g', 10));
    // A failed load and a failed save are both logged, and neither is retried.
    if (!ini->Save(path))
        FLog.AddLog(QStringLiteral("Frame rate not kept: ") + path + QStringLiteral(" cannot be written"));
}

} // namespace lensorva
