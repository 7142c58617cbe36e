#pragma once

#include <QString>

#include <optional>

namespace lensorva {

class TCameraComboBox;
class TFormatListBox;

// The camera and format lists as the other features read them: which camera and
// format the operator chose. Positions are those of the camera list.
class ICameraChoice {
public:
    virtual ~ICameraChoice() = default;
    // The selected camera's position (-1: none) and its entry ("" for none).
    virtual int selectedCamera() const = 0;
    virtual QString selectedCameraName() const = 0;
    virtual int cameraCount() const = 0;
    // An entry's text ("" past the end).
    virtual QString cameraName(int index) const = 0;
    // The position of the entry equal to the text as a whole, ignoring case; -1 when none.
    virtual int findCamera(const QString& name) const = 0;
    virtual int findFormat(const QString& item) const = 0;
    // The text of the chosen format item; nullopt when no format is chosen.
    virtual std::optional<QString> chosenFormat() const = 0;
    // Leaves neither a camera nor a format chosen (a camera that cannot be opened).
    virtual void clearChoice() = 0;
};

// Choosing in the lists as the operator does, with what follows the choice.
class ICameraSwitch {
public:
    virtual ~ICameraSwitch() = default;
    // Selects the camera and runs the camera change (stop, formats, controls, start).
    virtual void switchCamera(int index) = 0;
    // Selects the format item (-1: none) and starts capture with it.
    virtual void startFormat(int index) = 0;
};

// The choice read from the window's two lists.
class CameraListChoice final : public ICameraChoice {
public:
    CameraListChoice(TCameraComboBox& cameras, TFormatListBox& formats) : cameras_(cameras), formats_(formats) {}

    int selectedCamera() const override;
    QString selectedCameraName() const override;
    int cameraCount() const override;
    QString cameraName(int index) const override;
    int findCamera(const QString& name) const override;
    int findFormat(const QString& item) const override;
    std::optional<QString> chosenFormat() const override;
    void clearChoice() override;

private:
    TCameraComboBox& cameras_;
    TFormatListBox& formats_;
};

} // namespace lensorva
