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

    // Raw access for the other device layers (controls); -1 with errno on failure.
    int ioctl(unsigned long request, void* arg);

private:
    Device(IIo& io, int fd, std::string path);

    IIo& io_;
    int fd_;
    std::string path_;
};

} // namespace lensorva::v4l2
