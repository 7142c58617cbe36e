// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_backend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lensorva::v4l2 {

class IIo;

// The format code text of a V4L2 pixel format, as the format list shows it.
std::string PixelFormatText(uint32_t pixelFormat);

// One open V4L2 node. Owns the file descriptor; every ioctl of the program goes
// through a method of this class.
class Device {
public:
    // nullptr (errno set) when the node cannot be opened.
    static std::unique_ptr<Device> Open(IIo& io, const std::string& path);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& Path() const { return FPath; }

    struct Capabilities {
        std::string card;
        bool videoCapture = false;
    };
    std::optional<Capabilities> QueryCapabilities();

    // Capture formats in the order the driver reports them, each pixel format
    // followed by its frame sizes (discrete: each; stepwise: largest, smallest).
    // A driver that cannot enumerate sizes gives the format at its current size.
    std::vector<CameraFormat> CaptureFormats();

    // One control as the driver describes it (VIDIOC_QUERYCTRL).
    struct Control {
        uint32_t id = 0;
        uint32_t type = 0; // V4L2_CTRL_TYPE_*
        std::string name;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t step = 0;
        int32_t defaultValue = 0;
        uint32_t flags = 0; // V4L2_CTRL_FLAG_*
    };
    // nullopt when the driver does not know the control.
    std::optional<Control> QueryControl(uint32_t id);
    // Every control in the driver's order, control-class headers included.
    std::vector<Control> Controls();
    // The entries of a menu control: the value to write and the text to show.
    std::vector<std::pair<long long, std::string>> MenuItems(const Control& control);
    // Whether a menu control offers the entry `index`.
    bool HasMenuItem(uint32_t id, uint32_t index);
    std::optional<int32_t> ControlValue(uint32_t id);
    // false (errno set) when the driver refuses the value.
    bool SetControlValue(uint32_t id, int32_t value);

    // The pixel formats the node offers for capture (VIDIOC_ENUM_FMT), in its order.
    std::vector<uint32_t> PixelFormats();

    // A capture format as the driver states it.
    struct PixelFormat {
        uint32_t fourcc = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerLine = 0;
        uint32_t sizeImage = 0;
    };
    // The frame rates the device offers for a code and size (VIDIOC_ENUM_FRAMEINTERVALS),
    // highest first, each once; a stepwise range gives its two ends. Empty when it tells none.
    std::vector<double> FrameRates(uint32_t fourcc, uint32_t width, uint32_t height);
    // The code whose text (pixelFormatText) is `code`; 0 when the node offers none.
    uint32_t PixelFormatOfText(const std::string& code);
    // VIDIOC_S_PARM with the frame interval of `framesPerSecond`, then VIDIOC_G_PARM: the rate
    // the driver settled on; nullopt (errno set) when it refuses either.
    std::optional<double> SetFrameRate(double framesPerSecond);
    // VIDIOC_G_PARM's rate; nullopt (errno set) when it cannot be read.
    std::optional<double> FrameRate();

    // VIDIOC_G_FMT; nullopt (errno set) on failure.
    std::optional<PixelFormat> CurrentFormat();
    // VIDIOC_S_FMT with code and size; the driver's answer, which may differ.
    std::optional<PixelFormat> SetFormat(uint32_t fourcc, uint32_t width, uint32_t height);

    // Streaming with driver-owned (mmap) buffers; false/nullopt with errno on failure.
    // The number of buffers the driver granted, -1 on failure (0 frees them all).
    int RequestBuffers(uint32_t count);
    struct BufferPlace {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    std::optional<BufferPlace> QueryBuffer(uint32_t index);
    // Maps a buffer readable; nullptr (errno set) on failure.
    void* Map(const BufferPlace& place);
    void Unmap(void* address, size_t length);
    bool QueueBuffer(uint32_t index);
    struct DoneBuffer {
        uint32_t index = 0;
        uint32_t bytesUsed = 0;
        uint32_t flags = 0; // V4L2_BUF_FLAG_*
        uint32_t sequence = 0;
        // The buffer's time on the monotonic clock; nullopt when the driver stamps
        // another way or not at all.
        std::optional<std::chrono::nanoseconds> timestamp;
    };
    // The oldest finished buffer; nullopt with errno EAGAIN when none is ready.
    std::optional<DoneBuffer> DequeueBuffer();
    bool StreamOn();
    bool StreamOff();
    // Waits until the node has `events` or `wakeFd` is readable (-1 timeout: for
    // ever); the two revents, nullopt (errno set) on failure.
    struct Readiness {
        short device = 0;
        short wake = 0;
    };
    std::optional<Readiness> Wait(short events, int wakeFd, int timeoutMs);

    // Control events (VIDIOC_SUBSCRIBE_EVENT, V4L2_EVENT_CTRL) of one control, with
    // its current state sent at once when `sendInitial`. Writes through this node raise
    // none here (no feedback is asked for).
    bool SubscribeControl(uint32_t id, bool sendInitial = true);
    struct ControlEvent {
        uint32_t id = 0;
        int32_t value = 0;
        uint32_t flags = 0; // V4L2_CTRL_FLAG_*
    };
    // The next pending control event; nullopt when none waits.
    std::optional<ControlEvent> NextControlEvent();

private:
    Device(IIo& io, int fd, std::string path);
    // -1 with errno on failure.
    int Ioctl(unsigned long request, void* arg);
    std::vector<CameraFormat> SizesWithoutEnumeration(uint32_t pixelFormat);

    IIo& FIo;
    int FFd;
    std::string FPath;
};

} // namespace lensorva::v4l2
