#pragma once

#include "platform/camera_backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lensorva::v4l2 {

class IIo;

// The format code text of a V4L2 pixel format, as the format list shows it.
std::string pixelFormatText(uint32_t pixelFormat);

// One open V4L2 node. Owns the file descriptor; every ioctl of the program goes
// through a method of this class.
class Device {
public:
    static std::unique_ptr<Device> open(IIo& io, const std::string& path);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& path() const { return path_; }

    struct Capabilities {
        std::string card;
        bool videoCapture = false;
    };
    std::optional<Capabilities> queryCapabilities();

    // Capture formats in the order the driver reports them, each pixel format
    // followed by its frame sizes (discrete: each; stepwise: largest, smallest).
    std::vector<CameraFormat> captureFormats();

    // One control as the driver describes it (VIDIOC_QUERYCTRL).
    struct Control {
        uint32_t id = 0;
        uint32_t type = 0;  // V4L2_CTRL_TYPE_*
        std::string name;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t step = 0;
        int32_t defaultValue = 0;
        uint32_t flags = 0; // V4L2_CTRL_FLAG_*
    };
    // nullopt when the driver does not know the control.
    std::optional<Control> queryControl(uint32_t id);
    // Every control in the driver's order, control-class headers included.
    std::vector<Control> controls();
    // The entries of a menu control: the value to write and the text to show.
    std::vector<std::pair<long long, std::string>> menuItems(const Control& control);
    // Whether a menu control offers the entry `index`.
    bool hasMenuItem(uint32_t id, uint32_t index);
    std::optional<int32_t> controlValue(uint32_t id);
    // false (errno set) when the driver refuses the value.
    bool setControlValue(uint32_t id, int32_t value);

    // Raw access for the other device layers (controls); -1 with errno on failure.
    int ioctl(unsigned long request, void* arg);

private:
    Device(IIo& io, int fd, std::string path);

    IIo& io_;
    int fd_;
    std::string path_;
};

} // namespace lensorva::v4l2
