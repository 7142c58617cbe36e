// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/node_holders.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lensorva {

class ICaptureStream;
class IControlInterface;
class IControlWatch;
class IDeviceSettings;
class IDeviceMonitor;
struct DeviceControlInfo;

// One capture format as the device reports it; `code` is the text shown in the
// format item ("RGB24", "YUY2", "MJPG", or the four characters of the code).
struct CameraFormat {
    int width = 0;
    int height = 0;
    std::string code;

    bool operator==(const CameraFormat&) const = default;
};

// The catalogue control that a control of the settings dialog stands for: its value
// (in the catalogue's units) or its auto switch (non-zero: automatic).
struct CatalogueControlLink {
    bool cameraControl = false; // false: the video-processing group
    int property = 0;
    bool autoSwitch = false;
    // The dialog's control speaks the device's own terms (another unit, or a menu of
    // modes): its values are not catalogue values, though both reach one control.
    bool deviceUnits = false;
};

// The two control groups of a camera, each absent when the device has no control of it.
struct CameraControlInterfaces {
    std::shared_ptr<IControlInterface> videoProcAmp;
    std::shared_ptr<IControlInterface> cameraControl;
};

// Every camera access goes through this interface. A camera is addressed by its
// position in `cameraNames()`: the same position in the camera list, the format
// list, the controls and the capture stream. Devices whose name cannot be read
// are left out of the enumeration altogether, so positions never drift.
class ICameraBackend {
public:
    virtual ~ICameraBackend() = default;

    // Display names in a stable order; duplicates stand as separate entries.
    virtual std::vector<std::string> CameraNames() = 0;

    // Formats of camera `index` in the order the device reports them; empty for
    // an index out of range or a device that has gone.
    virtual std::vector<CameraFormat> Formats(int index) = 0;

    // The frame rates camera `index` offers for `format`, highest first; empty when the
    // device does not tell (the stream then runs at the device's own rate).
    virtual std::vector<double> FrameRates(int index, const CameraFormat& format)
    {
        (void)index;
        (void)format;
        return {};
    }

    // Opens the capture stream of camera `index`; nullptr when it cannot be opened.
    virtual std::unique_ptr<ICaptureStream> OpenCapture(int index) = 0;

    // Why the last `openCapture` gave nullptr, in a few words ("busy",
    // "permission denied", "no longer present"); empty when not known.
    virtual std::string OpenFailure() const { return {}; }

    // The programs that hold camera `index` open (what keeps a busy camera busy), as
    // far as the system tells; empty when none is known.
    virtual std::vector<NodeHolder> Holders(int index)
    {
        (void)index;
        return {};
    }

    // The capture nodes that the last listing of names found but this user may not
    // open (the group that owns them is not the user's); empty when there were none.
    virtual std::vector<std::string> DeniedNodes() const { return {}; }

    // The control interfaces of camera `index`; nullopt when there is no such camera.
    // A camera that exists but offers no control of a group leaves that group null.
    virtual std::optional<CameraControlInterfaces> Controls(int index) = 0;

    // Every control the device offers, with its current value, for the settings
    // dialog; empty when the device offers none (or there is no such camera).
    virtual std::vector<DeviceControlInfo> DeviceControls(int index) = 0;

    // Writes one control of the settings dialog; false when the device refuses.
    virtual bool SetDeviceControl(int index, unsigned id, long long value) = 0;

    // What tells this camera apart from another of the same name and survives a replug
    // and a restart (a USB serial, else the port); empty when nothing does.
    virtual std::string CameraIdentity(int index)
    {
        (void)index;
        return {};
    }

    // What the program follows camera `index` by while it is listed: its identity, else
    // what addresses the device now (its node), so that a camera plugged in ahead of it,
    // or one of the same name, is never taken for it. Empty for no such camera.
    virtual std::string CameraId(int index) { return CameraIdentity(index); }
    // The ids of every listed camera, in list order, read at once.
    virtual std::vector<std::string> CameraIds()
    {
        std::vector<std::string> ids;
        const int count = static_cast<int>(CameraNames().size());
        for (int index = 0; index < count; ++index)
            ids.push_back(CameraId(index));
        return ids;
    }

    // The catalogue control behind a control of the settings dialog; nullopt for a
    // control the catalogue does not have.
    virtual std::optional<CatalogueControlLink> CatalogueControl(unsigned deviceControlId)
    {
        (void)deviceControlId;
        return std::nullopt;
    }

    // Watches the catalogue controls of camera `index` reached through `controls` (what
    // Controls(index) gave): changes made by other programs or the camera itself, never
    // the writes through `controls`. nullptr when the backend cannot tell.
    virtual std::unique_ptr<IControlWatch> WatchControls(int index, const CameraControlInterfaces& controls);

    // A monitor of device arrivals and removals; nullptr when none can be made.
    virtual std::unique_ptr<IDeviceMonitor> CreateMonitor() = 0;

    // A problem found while reading the device list (for example an unreadable
    // camera description), taken once so the window logs it once.
    virtual std::optional<std::string> TakeError() { return std::nullopt; }

    // The controls of camera `index` for the settings dialog, bound to that device
    // until destroyed; nullptr when there is no such camera.
    virtual std::unique_ptr<IDeviceSettings> OpenDeviceSettings(int index);
};

} // namespace lensorva
