// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_device.h"

#include "platform/v4l2/v4l2_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/videodev2.h>
#include <sys/mman.h>

namespace lensorva::v4l2 {

// RGB24 and BGR24 share one text, and YUYV is named YUY2. Any other fourcc becomes its four bytes
// as text.
std::string PixelFormatText(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24:
        return "RGB24";
    case V4L2_PIX_FMT_YUYV:
        return "YUY2";
    default:
        break;
    }
    // Each byte, least significant first, is the character with that code (Latin-1).
    std::string text;
    // Example: v4l2_fourcc('M','J','P','G') gives "MJPG". A byte of 0x80 or above becomes two
    // UTF-8 bytes, so 0xE9 becomes 0xC3 0xA9.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto byte = static_cast<unsigned char>((pixelFormat >> shift) & 0xFF);
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// nullptr when the IIo cannot open the path.
std::unique_ptr<Device> Device::Open(IIo& io, const std::string& path)
{
    // Non-blocking: a dequeue must never sleep where a stop could not wake it.
    const int fd = io.Open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<Device>(new Device(io, fd, path));
}

// Only a reference to the IIo is kept, so the IIo must outlive the Device that closes its fd
// through it.
Device::Device(IIo& io, int fd, std::string path) : FIo(io), FFd(fd), FPath(std::move(path)) { }

Device::~Device()
{
    FIo.Close(FFd);
}

// Every request goes through the IIo with this node's fd; 0 means success.
int Device::Ioctl(unsigned long request, void* arg)
{
    return FIo.Ioctl(FFd, request, arg);
}

namespace {

// Driver text fields need not be terminated, so strnlen stops at the field size.
std::string FixedText(const uint8_t* text, size_t size)
{
    return std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), size));
}

Device::Control ControlOf(const v4l2_queryctrl& query)
{
    Device::Control control;
    control.id = query.id;
    control.type = query.type;
    control.name = FixedText(query.name, sizeof query.name);
    control.minimum = query.minimum;
    control.maximum = query.maximum;
    control.step = query.step;
    control.defaultValue = query.default_value;
    control.flags = query.flags;
    return control;
}

} // namespace

// The struct is zeroed so reserved fields are 0. An unknown id makes the ioctl fail, which gives
// nullopt.
std::optional<Device::Control> Device::QueryControl(uint32_t id)
{
    v4l2_queryctrl query;
    std::memset(&query, 0, sizeof query);
    query.id = id;
    if (Ioctl(VIDIOC_QUERYCTRL, &query) != 0)
        return std::nullopt;
    return ControlOf(query);
}

std::vector<Device::Control> Device::Controls()
{
    // A driver that never ends the walk or repeats an id must not hang the caller.
    constexpr size_t kMaxControls = 1024;
    std::vector<Control> result;
    // Starting from 0 with NEXT_CTRL asks the driver for its first control.
    uint32_t last = 0;
    while (result.size() < kMaxControls) {
        v4l2_queryctrl query;
        std::memset(&query, 0, sizeof query);
        // NEXT_CTRL returns the first control whose id is above last; the walk ends when the ioctl
        // fails.
        query.id = last | V4L2_CTRL_FLAG_NEXT_CTRL;
        if (Ioctl(VIDIOC_QUERYCTRL, &query) != 0)
            break;
        // An id that does not increase would loop forever, so it ends the walk.
        if (!result.empty() && query.id <= last)
            break;
        last = query.id;
        result.push_back(ControlOf(query));
    }
    return result;
}

std::vector<std::pair<long long, std::string>> Device::MenuItems(const Control& control)
{
    std::vector<std::pair<long long, std::string>> items;
    if (control.type != V4L2_CTRL_TYPE_MENU && control.type != V4L2_CTRL_TYPE_INTEGER_MENU)
        return items;
    // The index range must be non-negative and span at most 1025 entries, or nothing is queried.
    if (control.minimum < 0 || control.maximum < control.minimum || control.maximum - control.minimum > 1024)
        return items;
    for (int32_t index = control.minimum; index <= control.maximum; ++index) {
        v4l2_querymenu menu;
        std::memset(&menu, 0, sizeof menu);
        menu.id = control.id;
        menu.index = static_cast<uint32_t>(index);
        if (Ioctl(VIDIOC_QUERYMENU, &menu) != 0)
            continue; // drivers leave holes in a menu
        // Text menus give their name; integer menus give their 64-bit value in decimal.
        items.emplace_back(index, control.type == V4L2_CTRL_TYPE_MENU
                                      ? FixedText(menu.name, sizeof menu.name)
                                      : std::to_string(static_cast<long long>(menu.value)));
    }
    return items;
}

// True when the driver answers for that index, which is how a hidden exposure mode is detected.
bool Device::HasMenuItem(uint32_t id, uint32_t index)
{
    v4l2_querymenu menu;
    std::memset(&menu, 0, sizeof menu);
    menu.id = id;
    menu.index = index;
    return Ioctl(VIDIOC_QUERYMENU, &menu) == 0;
}

std::optional<int32_t> Device::ControlValue(uint32_t id)
{
    v4l2_control control;
    std::memset(&control, 0, sizeof control);
    control.id = id;
    if (Ioctl(VIDIOC_G_CTRL, &control) != 0)
        return std::nullopt;
    return control.value;
}

bool Device::SetControlValue(uint32_t id, int32_t value)
{
    v4l2_control control;
    std::memset(&control, 0, sizeof control);
    control.id = id;
    control.value = value;
    return Ioctl(VIDIOC_S_CTRL, &control) == 0;
}

std::optional<Device::Capabilities> Device::QueryCapabilities()
{
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    if (Ioctl(VIDIOC_QUERYCAP, &cap) != 0)
        return std::nullopt;
    // A node's own capabilities are in device_caps when the driver fills it.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    Capabilities result;
    result.card.assign(reinterpret_cast<const char*>(cap.card),
                       strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    result.videoCapture = (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
    return result;
}

// Every format index is walked until ENUM_FMT fails. Discrete sizes are listed one by one; a
// stepwise or continuous range adds its largest then its smallest size.
std::vector<CameraFormat> Device::CaptureFormats()
{
    std::vector<CameraFormat> formats;
    for (uint32_t formatIndex = 0;; ++formatIndex) {
        v4l2_fmtdesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.index = formatIndex;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(VIDIOC_ENUM_FMT, &desc) != 0)
            break;
        const std::string code = PixelFormatText(desc.pixelformat);
        for (uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size;
            std::memset(&size, 0, sizeof size);
            size.index = sizeIndex;
            size.pixel_format = desc.pixelformat;
            if (Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) != 0) {
                // Only when the driver enumerates no size at all for the format.
                if (sizeIndex == 0) {
                    const auto fallback = SizesWithoutEnumeration(desc.pixelformat);
                    formats.insert(formats.end(), fallback.begin(), fallback.end());
                }
                break;
            }
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                formats.push_back(
                    {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height), code});
                continue;
            }
            // Stepwise and continuous ranges come as one record: offer both ends.
            formats.push_back(
                {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height), code});
            formats.push_back(
                {static_cast<int>(size.stepwise.min_width), static_cast<int>(size.stepwise.min_height), code});
            // A stepwise or continuous range is a single record at index 0, so nothing follows it.
            break;
        }
    }
    return formats;
}

namespace {

// An interval is seconds per frame, so the rate is denominator/numerator: 1/30 gives 30. A zero
// numerator gives 0, which callers reject.
double RateOf(const v4l2_fract& interval)
{
    return interval.numerator == 0 ? 0.0 : static_cast<double>(interval.denominator) / interval.numerator;
}

} // namespace

// At most 64 intervals are read. A stepwise range gives only its two ends, the highest and the
// lowest rate.
std::vector<double> Device::FrameRates(uint32_t fourcc, uint32_t width, uint32_t height)
{
    std::vector<double> rates;
    for (uint32_t index = 0; index < 64; ++index) {
        v4l2_frmivalenum interval;
        std::memset(&interval, 0, sizeof interval);
        interval.index = index;
        interval.pixel_format = fourcc;
        interval.width = width;
        interval.height = height;
        if (Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            rates.push_back(RateOf(interval.discrete));
            continue;
        }
        // The shortest interval is the highest rate.
        rates.push_back(RateOf(interval.stepwise.min));
        rates.push_back(RateOf(interval.stepwise.max));
        break;
    }
    // Zero, negative, NaN and infinite rates are removed.
    std::erase_if(rates, [](double rate) { return !(rate > 0) || !std::isfinite(rate); });
    std::sort(rates.begin(), rates.end(), std::greater<>());
    // Sorting highest first puts equal rates side by side, so unique removes exact duplicates.
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

// Returns 0 when no offered format matches. For RGB24 and BGR24, which share one text, the first
// one offered wins.
uint32_t Device::PixelFormatOfText(const std::string& code)
{
    for (const uint32_t offered : PixelFormats())
        if (PixelFormatText(offered) == code)
            return offered;
    return 0;
}

std::optional<double> Device::SetFrameRate(double framesPerSecond)
{
    // Zero, negative, NaN and infinite rates are refused with EINVAL.
    if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) {
        errno = EINVAL;
        return std::nullopt;
    }
    v4l2_streamparm parm;
    std::memset(&parm, 0, sizeof parm);
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Whole rates exactly (1/30); others to a thousandth of a frame (1000/29970).
    const double whole = std::nearbyint(framesPerSecond);
    // Example: 30 gives {1, 30}, and 12.5 gives {1000, 12500}. The 4e9 cap keeps the uint32 cast
    // in range.
    if (whole == framesPerSecond && whole <= 1e6) {
        parm.parm.capture.timeperframe = {1, static_cast<uint32_t>(whole)};
    } else {
        parm.parm.capture.timeperframe = {1000, static_cast<uint32_t>(std::min(framesPerSecond * 1000.0, 4e9))};
    }
    if (Ioctl(VIDIOC_S_PARM, &parm) != 0)
        return std::nullopt;
    // The driver may round the rate, so the value it actually took is read back.
    return FrameRate();
}

std::optional<double> Device::FrameRate()
{
    v4l2_streamparm parm;
    std::memset(&parm, 0, sizeof parm);
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_PARM, &parm) != 0)
        return std::nullopt;
    const double rate = RateOf(parm.parm.capture.timeperframe);
    // A zero numerator gives rate 0, which is reported as EINVAL.
    if (!(rate > 0)) {
        errno = EINVAL;
        return std::nullopt;
    }
    return rate;
}

std::vector<CameraFormat> Device::SizesWithoutEnumeration(uint32_t pixelFormat)
{
    // The size the driver would use for this format: the current one when it is
    // this format, else what a trial of it at the current size answers.
    const auto current = CurrentFormat();
    if (current && current->fourcc == pixelFormat && current->width && current->height)
        return {{static_cast<int>(current->width), static_cast<int>(current->height), PixelFormatText(pixelFormat)}};
    v4l2_format trial;
    std::memset(&trial, 0, sizeof trial);
    trial.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    trial.fmt.pix.pixelformat = pixelFormat;
    // 640×480 is tried when the current format cannot be read.
    trial.fmt.pix.width = current ? current->width : 640;
    trial.fmt.pix.height = current ? current->height : 480;
    trial.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may substitute another format or a zero size; either gives no size.
    if (Ioctl(VIDIOC_TRY_FMT, &trial) != 0 || trial.fmt.pix.pixelformat != pixelFormat || !trial.fmt.pix.width ||
        !trial.fmt.pix.height)
        return {};
    return {
        {static_cast<int>(trial.fmt.pix.width), static_cast<int>(trial.fmt.pix.height), PixelFormatText(pixelFormat)}};
}

std::vector<uint32_t> Device::PixelFormats()
{
    std::vector<uint32_t> codes;
    for (uint32_t index = 0; index < 256; ++index) {
        v4l2_fmtdesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.index = index;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(VIDIOC_ENUM_FMT, &desc) != 0)
            break;
        codes.push_back(desc.pixelformat);
    }
    return codes;
}

namespace {

Device::PixelFormat PixelFormatOf(const v4l2_format& format)
{
    return {format.fmt.pix.pixelformat, format.fmt.pix.width, format.fmt.pix.height, format.fmt.pix.bytesperline,
            format.fmt.pix.sizeimage};
}

v4l2_buffer CaptureBuffer(uint32_t index)
{
    v4l2_buffer buffer;
    std::memset(&buffer, 0, sizeof buffer);
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

} // namespace

std::optional<Device::PixelFormat> Device::CurrentFormat()
{
    v4l2_format format;
    std::memset(&format, 0, sizeof format);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_FMT, &format) != 0)
        return std::nullopt;
    return PixelFormatOf(format);
}

std::optional<Device::PixelFormat> Device::SetFormat(uint32_t fourcc, uint32_t width, uint32_t height)
{
    v4l2_format format;
    std::memset(&format, 0, sizeof format);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(VIDIOC_S_FMT, &format) != 0)
        return std::nullopt;
    return PixelFormatOf(format);
}

// The driver may grant a different count, which is returned; -1 on failure.
int Device::RequestBuffers(uint32_t count)
{
    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof request);
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(VIDIOC_REQBUFS, &request) != 0)
        return -1;
    return static_cast<int>(request.count);
}

std::optional<Device::BufferPlace> Device::QueryBuffer(uint32_t index)
{
    v4l2_buffer buffer = CaptureBuffer(index);
    if (Ioctl(VIDIOC_QUERYBUF, &buffer) != 0)
        return std::nullopt;
    // The offset is the one to pass to mmap for this buffer.
    return BufferPlace{buffer.m.offset, buffer.length};
}

void* Device::Map(const BufferPlace& place)
{
    // MAP_FAILED becomes nullptr.
    void* address = FIo.Mmap(place.length, FFd, static_cast<off_t>(place.offset));
    return address == MAP_FAILED ? nullptr : address;
}

void Device::Unmap(void* address, size_t length)
{
    FIo.Munmap(address, length);
}

bool Device::QueueBuffer(uint32_t index)
{
    v4l2_buffer buffer = CaptureBuffer(index);
    return Ioctl(VIDIOC_QBUF, &buffer) == 0;
}

std::optional<Device::DoneBuffer> Device::DequeueBuffer()
{
    // The index is overwritten by the driver with the buffer it hands back. On this non-blocking
    // fd, the call fails when no buffer is ready.
    v4l2_buffer buffer = CaptureBuffer(0);
    if (Ioctl(VIDIOC_DQBUF, &buffer) != 0)
        return std::nullopt;
    DoneBuffer done{buffer.index, buffer.bytesused, buffer.flags, buffer.sequence, std::nullopt};
    // A timestamp is kept only if it is monotonic and nonzero; otherwise it stays nullopt.
    const bool monotonic = (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
    if (monotonic && (buffer.timestamp.tv_sec != 0 || buffer.timestamp.tv_usec != 0))
        done.timestamp =
            std::chrono::seconds(buffer.timestamp.tv_sec) + std::chrono::microseconds(buffer.timestamp.tv_usec);
    return done;
}

bool Device::StreamOn()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return Ioctl(VIDIOC_STREAMON, &type) == 0;
}

bool Device::StreamOff()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return Ioctl(VIDIOC_STREAMOFF, &type) == 0;
}

std::optional<Device::Readiness> Device::Wait(short events, int wakeFd, int timeoutMs)
{
    pollfd fds[2] = {{FFd, events, 0}, {wakeFd, POLLIN, 0}};
    // With no wake fd (negative), only the node is polled.
    if (FIo.Poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs) < 0)
        return std::nullopt;
    // The wake revents read 0 when no wake fd was polled.
    return Readiness{fds[0].revents, wakeFd >= 0 ? fds[1].revents : short(0)};
}

bool Device::SubscribeControl(uint32_t id, bool sendInitial)
{
    v4l2_event_subscription subscription;
    std::memset(&subscription, 0, sizeof subscription);
    subscription.type = V4L2_EVENT_CTRL;
    subscription.id = id;
    // With SEND_INITIAL the driver would queue the current value at once.
    subscription.flags = sendInitial ? V4L2_EVENT_SUB_FL_SEND_INITIAL : 0;
    return Ioctl(VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0;
}

std::optional<Device::ControlEvent> Device::NextControlEvent()
{
    v4l2_event event;
    std::memset(&event, 0, sizeof event);
    // Fails when the event queue is empty or the next event is not a control event.
    if (Ioctl(VIDIOC_DQEVENT, &event) != 0 || event.type != V4L2_EVENT_CTRL)
        return std::nullopt;
    // event.id holds the control id the event is about.
    return ControlEvent{event.id, event.u.ctrl.value, event.u.ctrl.flags};
}

} // namespace lensorva::v4l2
