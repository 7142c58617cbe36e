// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/capture_control.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QRect;
class QWidget;

namespace lensorva {

class ICameraBackend;
class ICameraChoice;
class ILogSink;

// "Frame rate" under the format list: the rates the chosen format offers, highest first,
// the choice kept per camera and format in the settings file, and the rate the capture asks for.
class FrameRateController : public QObject, public IChosenFrameRate {
    Q_OBJECT
public:
    // The label and the box are made as children of `parent`. The camera and format are
    // those chosen in `choice`; the choices are kept in the settings file `settingsPath`
    // names (read on every use).
    FrameRateController(ICameraBackend& backend, ILogSink& log, QWidget& parent, const ICameraChoice& choice,
                        std::function<QString()> settingsPath, QObject* owner = nullptr);
    ~FrameRateController() override;

    // Lists the chosen format's rates and selects the kept one (else the highest).
    void ListRates();
    // The rate the capture asks for; nullopt when the format offers fewer than two.
    std::optional<double> ChosenRate() const override;
    // Selects the offered rate nearest `framesPerSecond` and keeps it; the rate selected,
    // nullopt when the format offers none. The capture is left as it is.
    std::optional<double> SelectNearest(double framesPerSecond);

    // Places the label and the box on one row.
    void Place(const QRect& row);
    QComboBox& Box() { return *FBox; }

    // The settings section of the kept choices.
    static QString SectionName() { return QStringLiteral("FrameRates"); }

signals:
    // The operator chose a rate (and it is kept); a running capture should take it.
    void RateChosen(double framesPerSecond);

private:
    void OperatorChoseRate(int index);
    // What the selected camera's choices are filed under.
    QString CameraKey() const;
    QString KeyOfChoice() const;
    std::optional<double> KeptRate() const;
    void KeepRate(double framesPerSecond);
    void SelectRate(double framesPerSecond);

    ICameraBackend& FBackend;
    ILogSink& FLog;
    const ICameraChoice& FChoice;
    std::function<QString()> FSettingsPath;
    QLabel* FLabel;
    QComboBox* FBox;
    std::vector<double> FRates; // the listed rates, highest first
};

// The text of a rate in the box: "30 fps", "29.97 fps".
QString FrameRateText(double framesPerSecond);

// The rate of `offered` nearest `framesPerSecond` (the higher one of two as near); nullopt for none.
std::optional<double> NearestRate(const std::vector<double>& offered, double framesPerSecond);

} // namespace lensorva
