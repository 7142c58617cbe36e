#pragma once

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
class ILogSink;

// What the frame-rate choice asks of the camera and format lists, the capture and the settings.
struct FrameRateHooks {
    // The selected camera's position (-1: none) and what its choices are filed under.
    std::function<int()> cameraIndex;
    std::function<QString()> cameraKey;
    // The text of the chosen format item; nullopt when no format is chosen.
    std::function<std::optional<QString>()> chosenFormat;
    // The settings file the choices are kept in.
    std::function<QString()> settingsPath;
    std::function<bool()> capturing;
    // Starts the capture again, so that it runs at the chosen rate.
    std::function<void()> restartCapture;
};

// "Frame rate" under the format list: the rates the chosen format offers, highest first,
// the choice kept per camera and format in the settings file, and the rate the capture asks for.
class FrameRateController : public QObject {
    Q_OBJECT
public:
    // The label and the box are made as children of `parent`.
    FrameRateController(ICameraBackend& backend, ILogSink& log, QWidget& parent, FrameRateHooks hooks,
                        QObject* owner = nullptr);
    ~FrameRateController() override;

    // Lists the chosen format's rates and selects the kept one (else the highest).
    void ListRates();
    // The rate the capture asks for; nullopt when the format offers fewer than two.
    std::optional<double> ChosenRate() const;
    // Selects the offered rate nearest `framesPerSecond` and keeps it; the rate selected,
    // nullopt when the format offers none. The capture is left as it is.
    std::optional<double> SelectNearest(double framesPerSecond);

    // Places the label and the box on one row.
    void Place(const QRect& row);
    QComboBox& Box() { return *FBox; }

    // The settings section of the kept choices.
    static QString SectionName() { return QStringLiteral("FrameRates"); }

private:
    void OperatorChoseRate(int index);
    QString KeyOfChoice() const;
    std::optional<double> KeptRate() const;
    void KeepRate(double framesPerSecond);
    void SelectRate(double framesPerSecond);

    ICameraBackend& FBackend;
    ILogSink& FLog;
    FrameRateHooks FHooks;
    QLabel* FLabel;
    QComboBox* FBox;
    std::vector<double> FRates; // the listed rates, highest first
};

// The text of a rate in the box: "30 fps", "29.97 fps".
QString FrameRateText(double framesPerSecond);

// The rate of `offered` nearest `framesPerSecond` (the higher one of two as near); nullopt for none.
std::optional<double> NearestRate(const std::vector<double>& offered, double framesPerSecond);

} // namespace lensorva
