// SPDX-License-Identifier: GPL-3.0-or-later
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
    virtual int SelectedCamera() const = 0;
    virtual QString SelectedCameraName() const = 0;
    virtual int CameraCount() const = 0;
    // An entry's text ("" past the end).
    virtual QString CameraName(int index) const = 0;
    // The position of the entry equal to the text as a whole, ignoring case; -1 when none.
    virtual int FindCamera(const QString& name) const = 0;
    virtual int FindFormat(const QString& item) const = 0;
    // The text of the chosen format item; nullopt when no format is chosen.
    virtual std::optional<QString> ChosenFormat() const = 0;
    // Leaves neither a camera nor a format chosen (a camera that cannot be opened).
    virtual void ClearChoice() = 0;
};

// Choosing in the lists as the operator does, with what follows the choice.
class ICameraSwitch {
public:
    virtual ~ICameraSwitch() = default;
    // Selects the camera and runs the camera change (stop, formats, controls, start).
    virtual void SwitchCamera(int index) = 0;
    // Selects the format item (-1: none) and starts capture with it.
    virtual void StartFormat(int index) = 0;
};

// The choice read from the window's two lists.
class CameraListChoice final : public ICameraChoice {
public:
    CameraListChoice(TCameraComboBox& cameras, TFormatListBox& formats) : FCameras(cameras), FFormats(formats) { }

    int SelectedCamera() const override;
    QString SelectedCameraName() const override;
    int CameraCount() const override;
    QString CameraName(int index) const override;
    int FindCamera(const QString& name) const override;
    int FindFormat(const QString& item) const override;
    std::optional<QString> ChosenFormat() const override;
    void ClearChoice() override;

private:
    TCameraComboBox& FCameras;
    TFormatListBox& FFormats;
};

} // namespace lensorva
