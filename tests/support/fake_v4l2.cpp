// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_v4l2.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lensorva::test {

namespace {

// uvcvideo's auto switches and the values they take over.
struct SlaveControl {
    // The value control that its auto switch takes over.
    uint32_t slave;
    // The auto switch that decides whether the slave can be written.
    uint32_t master;
    int32_t manual; // the master's value in which the slave may be written
};
// Each entry couples a value control with its auto switch. The slave is writable only while the
// master holds the manual value: V4L2_EXPOSURE_MANUAL for exposure, and 0, meaning auto off, for
// the others.
constexpr SlaveControl kSlaves[] = {
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE, 0},
    {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
    {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, 0},
    {V4L2_CID_HUE, V4L2_CID_HUE_AUTO, 0},
};

// Bytes in one row of the first plane. Packed 4:2:2 takes 2 per pixel and 24-bit RGB takes 3. Grey
// and the 4:2:0 formats take 1, which is their luma row. Example: YUYV at 640 wide gives 1280. A 0
// result marks a compressed format, which has no row layout.
uint32_t bytesPerPixelRow(uint32_t pixelFormat, uint32_t width)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
        return width * 2;
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24:
        return width * 3;
    case V4L2_PIX_FMT_GREY:
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_NV21:
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_YVU420:
        return width;
    default:
        return 0; // compressed
    }
}

// The 4:2:0 formats, whose chroma adds half the luma plane again; adjust sizes their frames at
// 3/2.
bool isPlanar420(uint32_t pixelFormat)
{
    return pixelFormat == V4L2_PIX_FMT_NV12 || pixelFormat == V4L2_PIX_FMT_NV21 || pixelFormat == V4L2_PIX_FMT_YUV420 ||
           pixelFormat == V4L2_PIX_FMT_YVU420;
}

constexpr off_t kOffsetStep = 1 << 24; // buffer i is mapped at offset i * kOffsetStep

} // namespace

// Copies each packed row to the start of a line bytesPerLine wide and fills the gap with 0xEE. A
// reader that ignores the stride therefore sees the filler. Example: rowBytes 4, bytesPerLine 6
// and 2 rows give 12 bytes, with bytes 4-5 and 10-11 filler. Rows beyond the packed data stay all
// filler.
std::vector<uint8_t> PadRows(const std::vector<uint8_t>& packed, size_t rowBytes, size_t rows, size_t bytesPerLine)
{
    std::vector<uint8_t> padded(bytesPerLine * rows, 0xEE);
    for (size_t row = 0; row < rows && (row + 1) * rowBytes <= packed.size(); ++row)
        std::memcpy(padded.data() + row * bytesPerLine, packed.data() + row * rowBytes, rowBytes);
    return padded;
}

// A streaming capture node with the given card name and formats, and no controls. DEVICE_CAPS is
// set in capabilities, so deviceCaps carries the node's own capabilities.
FakeV4l2::Node FakeV4l2::CaptureNode(std::string card, std::vector<Format> formats)
{
    Node node;
    node.card = std::move(card);
    node.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
    node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    node.formats = std::move(formats);
    return node;
}

// The current value starts at the default, and flags start as the Control type's defaults.
FakeV4l2::Control FakeV4l2::IntegerControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t step,
                                           int32_t defaultValue)
{
    Control control;
    control.id = id;
    control.type = V4L2_CTRL_TYPE_INTEGER;
    control.name = std::move(name);
    control.minimum = min;
    control.maximum = max;
    control.step = step;
    control.defaultValue = control.value = defaultValue;
    return control;
}

// A boolean is an integer control with range 0 to 1 and step 1, reported with the boolean type.
FakeV4l2::Control FakeV4l2::BooleanControl(uint32_t id, std::string name, int32_t defaultValue)
{
    Control control = IntegerControl(id, std::move(name), 0, 1, 1, defaultValue);
    control.type = V4L2_CTRL_TYPE_BOOLEAN;
    return control;
}

// entries are keyed by menu index. QUERYMENU and S_CTRL accept only indices present in the map, so
// a gap in the map is an invalid index even inside min..max.
FakeV4l2::Control FakeV4l2::MenuControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t defaultValue,
                                        std::map<uint32_t, std::string> entries)
{
    Control control = IntegerControl(id, std::move(name), min, max, 1, defaultValue);
    control.type = V4L2_CTRL_TYPE_MENU;
    control.step = 1;
    control.menu = std::move(entries);
    return control;
}

// Before storing the node, each slave whose master is not at its manual value is marked inactive,
// and the others are cleared. Adding the same path again replaces the node and appends the path to
// nodeOrder a second time.
void FakeV4l2::Add(const std::string& path, Node node)
{
    const std::lock_guard lock(mutex_);
    // Values under an auto mode that is on start inactive, as uvcvideo reports them.
    for (const auto& link : kSlaves) {
        const auto master = std::find_if(node.controls.begin(), node.controls.end(),
                                         [&](const Control& c) { return c.id == link.master; });
        const auto slave = std::find_if(node.controls.begin(), node.controls.end(),
                                        [&](const Control& c) { return c.id == link.slave; });
        if (master == node.controls.end() || slave == node.controls.end())
            continue;
        if (master->value == link.manual)
            slave->flags &= ~V4L2_CTRL_FLAG_INACTIVE;
        else
            slave->flags |= V4L2_CTRL_FLAG_INACTIVE;
    }
    nodes[path] = std::move(node);
    nodeOrder.push_back(path);
}

// The added paths, in add order, passed through v4l2::SortVideoNodes.
std::vector<std::string> FakeV4l2::VideoNodes()
{
    return v4l2::SortVideoNodes(nodeOrder);
}

// Closes the eventfd of every descriptor still open; Close has already closed the others.
FakeV4l2::~FakeV4l2()
{
    for (auto& [fd, file] : open_)
        ::close(file.bell);
}

// A missing or unplugged path fails with ENOENT, and a node with openError fails with that errno.
// Each open takes a fresh number from nextFd_ and its own eventfd bell, which Poll waits on in
// place of the descriptor.
int FakeV4l2::Open(const std::string& path, int)
{
    const std::lock_guard lock(mutex_);
    const auto it = nodes.find(path);
    if (it == nodes.end() || it->second.unplugged || it->second.openError) {
        errno = it == nodes.end() || it->second.unplugged ? ENOENT : it->second.openError;
        return -1;
    }
    ++openCount;
    const int fd = nextFd_++;
    OpenFile file;
    file.path = path;
    file.bell = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    open_[fd] = std::move(file);
    // Rung at once, so the new bell already shows whatever this descriptor has to report.
    ring(path);
    return fd;
}

// An unknown descriptor gives EBADF. Closing the descriptor that owns the stream stops streaming
// and drops its buffers, as releasing the file does in a driver. Waiters on changed_ are woken.
int FakeV4l2::Close(int fd)
{
    const std::lock_guard lock(mutex_);
    const auto it = open_.find(fd);
    if (it == open_.end()) {
        errno = EBADF;
        return -1;
    }
    const std::string path = it->second.path;
    ::close(it->second.bell);
    open_.erase(it);
    Node& node = nodes[path];
    if (node.owner == fd)
        releaseStream(path, node);
    ++closeCount;
    changed_.notify_all();
    return 0;
}

// Null for an unknown descriptor. Open only records paths that are already in nodes, so the lookup
// finds an existing node.
FakeV4l2::Node* FakeV4l2::nodeOf(int fd)
{
    const auto it = open_.find(fd);
    return it == open_.end() ? nullptr : &nodes[it->second.path];
}

// The whole call runs under one lock. Any descriptor on an unplugged node gets ENODEV. Unknown
// requests give ENOTTY, and cases that break out of the switch end in EINVAL.
int FakeV4l2::Ioctl(int fd, unsigned long request, void* arg)
{
    const std::lock_guard lock(mutex_);
    Node* node = nodeOf(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    if (node->unplugged) {
        errno = ENODEV;
        return -1;
    }
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof *cap);
        // The structure was zeroed first and at most size-1 bytes are copied, so the card name
        // stays terminated even when it is too long.
        std::strncpy(reinterpret_cast<char*>(cap->card), node->card.c_str(), sizeof cap->card - 1);
        std::strncpy(reinterpret_cast<char*>(cap->driver), "fake", sizeof cap->driver - 1);
        cap->capabilities = node->capabilities;
        cap->device_caps = node->deviceCaps;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // An index past the last format gives EINVAL, which is how callers find the end of the
        // list.
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= node->formats.size())
            break;
        desc->pixelformat = node->formats[desc->index].pixelFormat;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        // A node that does not enumerate frame sizes answers ENOTTY, like a driver without this
        // ioctl.
        if (!node->enumeratesFrameSizes) {
            errno = ENOTTY;
            return -1;
        }
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        // Uses the first format with the asked code that has an entry at the asked index. A
        // stepwise entry copies its min, max and step for both dimensions.
        for (const Format& format : node->formats) {
            if (format.pixelFormat != size->pixel_format || size->index >= format.sizes.size())
                continue;
            const FrameSize& entry = format.sizes[size->index];
            size->type = entry.type;
            if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                size->discrete.width = entry.width;
                size->discrete.height = entry.height;
            } else {
                size->stepwise = {entry.minWidth,  entry.maxWidth,  entry.stepWidth,
                                  entry.minHeight, entry.maxHeight, entry.stepHeight};
            }
            return 0;
        }
        break;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS:
    case VIDIOC_S_PARM:
    case VIDIOC_G_PARM:
        return frameRateIoctl(*node, request, arg);
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERYMENU:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
        return controlIoctl(fd, *node, request, arg);
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT:
    case VIDIOC_REQBUFS:
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
    case VIDIOC_SUBSCRIBE_EVENT:
    case VIDIOC_UNSUBSCRIBE_EVENT:
    case VIDIOC_DQEVENT:
        return streamIoctl(fd, *node, request, arg);
    default:
        errno = ENOTTY;
        return -1;
    }
    errno = EINVAL;
    return -1;
}

// Only discrete sizes carry intervals, so a stepwise size or an unlisted size gives null.
const std::vector<v4l2_fract>* FakeV4l2::intervalsOf(const Node& node, uint32_t pixelFormat, uint32_t width,
                                                     uint32_t height) const
{
    for (const Format& format : node.formats) {
        if (format.pixelFormat != pixelFormat)
            continue;
        for (const FrameSize& size : format.sizes)
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE && size.width == width && size.height == height)
                return &size.intervals;
    }
    return nullptr;
}

int FakeV4l2::frameRateIoctl(Node& node, unsigned long request, void* arg)
{
    const auto fail = [](int error) {
        errno = error;
        return -1;
    };
    // A zero denominator counts as 1e9 seconds, so it can never be the nearest interval.
    const auto seconds = [](const v4l2_fract& interval) {
        return interval.denominator == 0 ? 1e9 : static_cast<double>(interval.numerator) / interval.denominator;
    };
    if (request == VIDIOC_ENUM_FRAMEINTERVALS) {
        auto* interval = static_cast<v4l2_frmivalenum*>(arg);
        const auto* listed = intervalsOf(node, interval->pixel_format, interval->width, interval->height);
        if (!listed || interval->index >= listed->size())
            return fail(EINVAL);
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval->discrete = (*listed)[interval->index];
        return 0;
    }
    auto* parm = static_cast<v4l2_streamparm*>(arg);
    if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    const PixFormat& current = currentOf(node);
    const auto* listed = intervalsOf(node, current.pixelFormat, current.width, current.height);
    // The asked interval is recorded before the choice. The nearest listed interval in seconds is
    // taken, and a tie keeps the earlier one. Example: with 1/30 and 1/15 listed, asking 1/25
    // (0.04 s) differs by 0.0067 from 1/30 and by 0.0267 from 1/15, so 1/30 is taken. With nothing
    // listed, the ask is kept as is.
    if (request == VIDIOC_S_PARM) {
        if (node.frameRateError)
            return fail(node.frameRateError);
        const v4l2_fract asked = parm->parm.capture.timeperframe;
        node.setIntervals.push_back(asked);
        // uvcvideo: the nearest listed interval.
        v4l2_fract taken = asked;
        if (listed && !listed->empty()) {
            taken = listed->front();
            for (const v4l2_fract& candidate : *listed)
                if (std::abs(seconds(candidate) - seconds(asked)) < std::abs(seconds(taken) - seconds(asked)))
                    taken = candidate;
        }
        node.timePerFrame = taken;
    }
    // A zero denominator means no rate has been set since the last S_FMT. It is answered with the
    // first listed interval, or 1/30 when none is listed.
    v4l2_fract now = node.timePerFrame;
    if (now.denominator == 0)
        now = listed && !listed->empty() ? listed->front() : v4l2_fract{1, 30};
    // The whole parm union is cleared, so nothing the caller left in it is returned.
    std::memset(&parm->parm, 0, sizeof parm->parm);
    parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parm->parm.capture.timeperframe = now;
    return 0;
}

int FakeV4l2::controlIoctl(int fd, Node& node, unsigned long request, void* arg)
{
    const auto find = [&](uint32_t id) -> Control* {
        for (Control& control : node.controls)
            if (control.id == id)
                return &control;
        return nullptr;
    };
    const auto fail = [](int error) {
        errno = error;
        return -1;
    };
    switch (request) {
    case VIDIOC_QUERYCTRL: {
        auto* query = static_cast<v4l2_queryctrl*>(arg);
        Control* found = nullptr;
        // Returns the control with the smallest id above the one given (flag bits removed).
        // Enumeration therefore walks in id order whatever order the controls were added in, and
        // an id of 0 with the flag yields the lowest control.
        if (query->id & V4L2_CTRL_FLAG_NEXT_CTRL) {
            const uint32_t after = query->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
            for (Control& control : node.controls)
                if (control.id > after && (!found || control.id < found->id))
                    found = &control;
        } else {
            found = find(query->id);
        }
        if (!found)
            return fail(EINVAL);
        std::memset(query, 0, sizeof *query);
        query->id = found->id;
        query->type = found->type;
        std::strncpy(reinterpret_cast<char*>(query->name), found->name.c_str(), sizeof query->name - 1);
        query->minimum = found->minimum;
        query->maximum = found->maximum;
        query->step = found->step;
        query->default_value = found->defaultValue;
        query->flags = found->flags;
        return 0;
    }
    case VIDIOC_QUERYMENU: {
        auto* menu = static_cast<v4l2_querymenu*>(arg);
        // Only menu and integer-menu controls have entries. The index must be in the map and
        // within minimum..maximum.
        const Control* control = find(menu->id);
        if (!control || (control->type != V4L2_CTRL_TYPE_MENU && control->type != V4L2_CTRL_TYPE_INTEGER_MENU))
            return fail(EINVAL);
        const auto entry = control->menu.find(menu->index);
        if (entry == control->menu.end() || static_cast<int64_t>(menu->index) < control->minimum ||
            static_cast<int64_t>(menu->index) > control->maximum)
            return fail(EINVAL);
        // A menu entry is returned as its name. An integer-menu entry holds its number as text and
        // is returned as that number.
        if (control->type == V4L2_CTRL_TYPE_MENU)
            std::strncpy(reinterpret_cast<char*>(menu->name), entry->second.c_str(), sizeof menu->name - 1);
        else
            menu->value = std::stoll(entry->second);
        return 0;
    }
    case VIDIOC_G_CTRL: {
        auto* value = static_cast<v4l2_control*>(arg);
        const Control* control = find(value->id);
        if (!control)
            return fail(EINVAL);
        // A write-only control refuses reads with EACCES.
        if (control->flags & V4L2_CTRL_FLAG_WRITE_ONLY)
            return fail(EACCES);
        value->value = control->value;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto* value = static_cast<v4l2_control*>(arg);
        // The write is recorded before any check, so writes also lists refused attempts and
        // unknown ids.
        node.writes.push_back({value->id, value->value});
        Control* control = find(value->id);
        if (!control)
            return fail(EINVAL);
        // An injected writeError takes precedence over every other outcome.
        if (control->writeError)
            return fail(control->writeError);
        if (control->flags & V4L2_CTRL_FLAG_READ_ONLY)
            return fail(EACCES);
        // uvcvideo: a value whose auto mode is on cannot be written.
        if (control->flags & V4L2_CTRL_FLAG_INACTIVE)
            return fail(EACCES);
        if (control->type == V4L2_CTRL_TYPE_MENU && !control->menu.count(static_cast<uint32_t>(value->value)))
            return fail(EINVAL);
        // Like the kernel, an integer outside the range is clamped and rounded to the step, not refused.
        int64_t v = std::clamp(value->value, control->minimum, control->maximum);
        if (control->type == V4L2_CTRL_TYPE_INTEGER && control->step > 1) {
            v = control->minimum + (v - control->minimum + control->step / 2) / control->step * control->step;
            if (v > control->maximum)
                v -= control->step;
        }
        // The stored value is written back, so the caller sees what the control now holds.
        value->value = static_cast<int32_t>(v);
        const bool changed = control->value != value->value;
        control->value = value->value;
        const std::string path = open_[fd].path;
        // Only a real change raises a value event, and the setter hears it only when it subscribed
        // with ALLOW_FEEDBACK.
        if (changed)
            sendControlEvent(path, control->id, V4L2_EVENT_CTRL_CH_VALUE, fd, false);
        // Its dependants become active or inactive; their setter hears of it too.
        for (const auto& slave : kSlaves) {
            if (slave.master != control->id)
                continue;
            Control* dependant = find(slave.slave);
            if (!dependant)
                continue;
            const uint32_t flags = control->value == slave.manual ? dependant->flags & ~V4L2_CTRL_FLAG_INACTIVE
                                                                  : dependant->flags | V4L2_CTRL_FLAG_INACTIVE;
            if (flags != dependant->flags) {
                dependant->flags = flags;
                sendControlEvent(path, dependant->id, V4L2_EVENT_CTRL_CH_FLAGS, fd, true);
            }
        }
        return 0;
    }
    default:
        return fail(ENOTTY);
    }
}

// The last format with the asked code is used. A size is chosen by the smallest sum of width and
// height differences, with ties keeping the first; a stepwise size clamps the ask into its range
// without applying the step. Example: asking 500x400 against 640x480 (distance 220) and 320x240
// (distance 340) gives 640x480.
FakeV4l2::PixFormat FakeV4l2::adjust(const Node& node, uint32_t pixelFormat, uint32_t width, uint32_t height) const
{
    // uvcvideo: an unknown code becomes the camera's default (first) format, a size
    // the nearest listed one.
    const Format* format = nullptr;
    for (const Format& candidate : node.formats)
        if (candidate.pixelFormat == pixelFormat)
            format = &candidate;
    if (!format && !node.formats.empty())
        format = &node.formats.front();
    PixFormat result;
    // With no formats at all, a default PixFormat is returned. A format without sizes keeps the
    // asked width and height.
    if (!format)
        return result;
    result.pixelFormat = format->pixelFormat;
    result.width = width;
    result.height = height;
    long best = -1;
    for (const FrameSize& size : format->sizes) {
        uint32_t w = size.width, h = size.height;
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) {
            w = std::clamp(width, size.minWidth, size.maxWidth);
            h = std::clamp(height, size.minHeight, size.maxHeight);
        }
        const long distance = std::labs(long(w) - long(width)) + std::labs(long(h) - long(height));
        if (best < 0 || distance < best) {
            best = distance;
            result.width = w;
            result.height = h;
        }
    }
    // bytesPerLine is the row plus rowPadding, or 0 when compressed. Planar 4:2:0 frames take
    // bytesPerLine*height*3/2 and packed frames take bytesPerLine*height. Example: NV12 640x480
    // without padding gives 460800, and YUYV 640x480 gives 614400.
    const uint32_t row = bytesPerPixelRow(result.pixelFormat, result.width);
    result.bytesPerLine = row ? row + node.rowPadding : 0;
    if (!row)
        result.sizeImage = result.width * result.height * 2; // uvc: the camera's largest frame
    else
        result.sizeImage = result.bytesPerLine * result.height * (isPlanar420(result.pixelFormat) ? 3 : 2) / 2;
    if (row && !isPlanar420(result.pixelFormat))
        result.sizeImage = result.bytesPerLine * result.height;
    return result;
}

// While no format has been set (pixelFormat 0), the current format is taken as the first format at
// its first size. For a stepwise size, the maximum is used.
FakeV4l2::PixFormat& FakeV4l2::currentOf(Node& node)
{
    if (node.current.pixelFormat == 0 && !node.formats.empty()) {
        const Format& first = node.formats.front();
        const FrameSize size = first.sizes.empty() ? FrameSize{} : first.sizes.front();
        node.current =
            adjust(node, first.pixelFormat, size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.width : size.maxWidth,
                   size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.height : size.maxHeight);
    }
    return node.current;
}

// Drops ownership and the queue. Buffers still mapped stay alive through the shared pointers in
// mappings_ until Munmap.
void FakeV4l2::releaseStream(const std::string& path, Node& node)
{
    node.streaming = false;
    node.owner = -1;
    queues_.erase(path);
}

int FakeV4l2::streamIoctl(int fd, Node& node, unsigned long request, void* arg)
{
    const auto fail = [](int error) {
        errno = error;
        return -1;
    };
    const std::string path = open_[fd].path;
    // uvcvideo: whoever sets the format or asks for buffers owns the stream; others are busy.
    const auto acquire = [&]() {
        if (node.owner >= 0 && node.owner != fd)
            return false;
        node.owner = fd;
        return true;
    };
    // operator[] creates an empty queue for a path that has none yet.
    Queue& queue = queues_[path];
    switch (request) {
    case VIDIOC_G_FMT:
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
        auto* format = static_cast<v4l2_format*>(arg);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        // G_FMT reports the current format. TRY_FMT and S_FMT adjust the ask, but only S_FMT takes
        // ownership. S_FMT is refused with EBUSY while buffers exist, records the format in
        // setFormats, and resets the rate.
        PixFormat answer = currentOf(node);
        if (request != VIDIOC_G_FMT)
            answer = adjust(node, format->fmt.pix.pixelformat, format->fmt.pix.width, format->fmt.pix.height);
        if (request == VIDIOC_S_FMT) {
            if (!acquire() || !queue.buffers.empty())
                return fail(EBUSY);
            node.current = answer;
            node.setFormats.push_back(answer);
            node.timePerFrame = {0, 0}; // uvcvideo: a new format starts at its default rate
        }
        std::memset(&format->fmt.pix, 0, sizeof format->fmt.pix);
        format->fmt.pix.pixelformat = answer.pixelFormat;
        format->fmt.pix.width = answer.width;
        format->fmt.pix.height = answer.height;
        format->fmt.pix.bytesperline = answer.bytesPerLine;
        format->fmt.pix.sizeimage = answer.sizeImage;
        format->fmt.pix.field = V4L2_FIELD_NONE;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto* request_ = static_cast<v4l2_requestbuffers*>(arg);
        // Only memory-mapped capture buffers are supported, and a request made during streaming is
        // busy.
        if (request_->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request_->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        if (!acquire() || node.streaming)
            return fail(EBUSY);
        queue = Queue{};
        node.queueError = false;
        // A count of 0 frees the buffers and gives up ownership. This is the only request here
        // that releases the stream without Close.
        if (request_->count == 0) {
            node.owner = -1;
            return 0;
        }
        // The count is capped at 32, and further at grantedBuffers when that is set. Each buffer
        // is at least one byte long, even when sizeImage is 0.
        uint32_t count = std::min<uint32_t>(request_->count, 32);
        if (node.grantedBuffers)
            count = std::min(count, node.grantedBuffers);
        const uint32_t length = std::max<uint32_t>(currentOf(node).sizeImage, 1);
        for (uint32_t i = 0; i < count; ++i)
            queue.buffers.push_back({std::make_shared<std::vector<uint8_t>>(length), false, false, 0, 0, 0, {}});
        request_->count = count;
        // held counts buffers in the application's hands. All buffers start there, and mostHeld
        // records the peak since this request for MostBuffersHeld.
        queue.held = count;
        queue.mostHeld = 0;
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        // Without an owner the answer is EINVAL; with another owner it is EBUSY.
        if (node.owner != fd)
            return fail(node.owner < 0 ? EINVAL : EBUSY);
        // A broken queue fails queueing and dequeueing with EIO but still answers QUERYBUF.
        if (request != VIDIOC_QUERYBUF && node.queueError)
            return fail(EIO);
        if (request == VIDIOC_DQBUF) {
            if (!node.streaming)
                return fail(EINVAL);
            // With nothing finished, the answer is EAGAIN at once instead of blocking.
            if (queue.done.empty())
                return fail(EAGAIN);
            const uint32_t index = queue.done.front();
            queue.done.pop_front();
            Buffer& done = queue.buffers[index];
            done.done = false;
            buffer->index = index;
            buffer->bytesused = done.bytesUsed;
            buffer->flags = done.flags | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
            buffer->sequence = done.sequence;
            // The timestamp is split into seconds and microseconds. Example: 1.5 s gives tv_sec 1
            // and tv_usec 500000.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(done.timestamp);
            buffer->timestamp.tv_sec = seconds.count();
            buffer->timestamp.tv_usec =
                std::chrono::duration_cast<std::chrono::microseconds>(done.timestamp - seconds).count();
            buffer->length = static_cast<uint32_t>(done.memory->size());
            ++queue.held;
            queue.mostHeld = std::max(queue.mostHeld, queue.held);
            // Rung so the bell stops showing POLLIN once the last finished buffer is taken.
            ring(path);
            return 0;
        }
        if (buffer->index >= queue.buffers.size())
            return fail(EINVAL);
        Buffer& entry = queue.buffers[buffer->index];
        if (request == VIDIOC_QUERYBUF) {
            buffer->length = static_cast<uint32_t>(entry.memory->size());
            // The offset is index*kOffsetStep, which Mmap divides back into the index.
            buffer->m.offset = static_cast<uint32_t>(buffer->index * kOffsetStep);
            buffer->bytesused = entry.bytesUsed;
            buffer->flags = (entry.queued ? V4L2_BUF_FLAG_QUEUED : 0) | (entry.done ? V4L2_BUF_FLAG_DONE : 0);
            return 0;
        }
        // A buffer already queued, or finished and not yet dequeued, cannot be queued again.
        if (entry.queued || entry.done)
            return fail(EINVAL);
        entry.queued = true;
        entry.bytesUsed = 0;
        queue.queued.push_back(buffer->index);
        --queue.held;
        // Wakes WaitUntilQueued and other waiters on changed_.
        changed_.notify_all();
        return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        if (node.owner != fd)
            return fail(node.owner < 0 ? EINVAL : EBUSY);
        if (request == VIDIOC_STREAMON) {
            if (queue.buffers.empty())
                return fail(EINVAL);
            // Each pending entry in failingStreamOns makes one STREAMON fail with EIO.
            if (node.failingStreamOns > 0) {
                --node.failingStreamOns;
                return fail(EIO);
            }
            // The sequence is reset and streamOns counted only when streaming starts, so a
            // repeated STREAMON counts once.
            if (!node.streaming) {
                node.sequence = 0;
                ++node.streamOns;
            }
            node.streaming = true;
        } else {
            // Queued and finished buffers all come back to the application.
            ++node.streamOffs;
            node.streaming = false;
            node.queueError = false;
            for (Buffer& entry : queue.buffers)
                entry.queued = entry.done = false;
            queue.queued.clear();
            queue.done.clear();
            // Every buffer is back with the application after STREAMOFF, so held equals the buffer
            // count.
            queue.held = queue.buffers.size();
        }
        ring(path);
        changed_.notify_all();
        return 0;
    }
    case VIDIOC_SUBSCRIBE_EVENT:
    case VIDIOC_UNSUBSCRIBE_EVENT: {
        auto* subscription = static_cast<v4l2_event_subscription*>(arg);
        // Only control events for a control this node has can be subscribed or unsubscribed.
        if (subscription->type != V4L2_EVENT_CTRL || subscription->id == 0)
            return fail(EINVAL);
        const bool known = std::any_of(node.controls.begin(), node.controls.end(),
                                       [&](const Control& c) { return c.id == subscription->id; });
        if (!known)
            return fail(EINVAL);
        OpenFile& file = open_[fd];
        if (request == VIDIOC_UNSUBSCRIBE_EVENT) {
            // Unsubscribing also drops any event still pending for that control.
            file.subscriptions.erase(subscription->id);
            file.pending.erase(subscription->id);
            return 0;
        }
        file.subscriptions[subscription->id] = subscription->flags;
        ++node.subscribedEvents;
        // SEND_INITIAL queues a value and a flags change at once, so the first DQEVENT reports the
        // current state. subscribedEvents counts every subscribe, repeats included.
        if (subscription->flags & V4L2_EVENT_SUB_FL_SEND_INITIAL)
            file.pending[subscription->id] |= V4L2_EVENT_CTRL_CH_VALUE | V4L2_EVENT_CTRL_CH_FLAGS;
        ring(path);
        return 0;
    }
    case VIDIOC_DQEVENT: {
        OpenFile& file = open_[fd];
        // ENOENT means no event is pending. The first pending entry is removed and returned, and
        // event->pending tells how many remain.
        if (file.pending.empty())
            return fail(ENOENT);
        const auto [id, changes] = *file.pending.begin();
        file.pending.erase(file.pending.begin());
        auto* event = static_cast<v4l2_event*>(arg);
        fillControlEvent(node, id, changes, *event);
        event->pending = static_cast<uint32_t>(file.pending.size());
        ring(path);
        return 0;
    }
    default:
        return fail(ENOTTY);
    }
}

// The event carries the control's state at the time of dequeueing, not at the time of the change.
// An unknown id leaves everything but the type, id and changes at zero.
void FakeV4l2::fillControlEvent(const Node& node, uint32_t id, uint32_t changes, v4l2_event& event)
{
    std::memset(&event, 0, sizeof event);
    event.type = V4L2_EVENT_CTRL;
    event.id = id;
    event.u.ctrl.changes = changes;
    for (const Control& control : node.controls) {
        if (control.id != id)
            continue;
        event.u.ctrl.type = control.type;
        event.u.ctrl.value = control.value;
        event.u.ctrl.flags = control.flags;
        event.u.ctrl.minimum = control.minimum;
        event.u.ctrl.maximum = control.maximum;
        event.u.ctrl.step = control.step;
        event.u.ctrl.default_value = control.defaultValue;
    }
}

// Marks the change for each descriptor on the path that subscribed to this control. The setter is
// skipped when toSetter is false, unless it asked for feedback. A setter of -1 matches no
// descriptor.
void FakeV4l2::sendControlEvent(const std::string& path, uint32_t id, uint32_t changes, int setter, bool toSetter)
{
    for (auto& [fd, file] : open_) {
        if (file.path != path)
            continue;
        const auto subscription = file.subscriptions.find(id);
        if (subscription == file.subscriptions.end())
            continue;
        if (fd == setter && !toSetter && !(subscription->second & V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK))
            continue;
        // Changes are merged into one slot per control: two value changes before a DQEVENT produce
        // one event carrying the latest value.
        file.pending[id] |= changes; // one slot per control: the latest state
    }
    ring(path);
}

// A change made on the camera side: the value is set without range checks, and every subscriber,
// with no setter excluded, gets a value event.
void FakeV4l2::ChangeOnCamera(const std::string& path, uint32_t id, int32_t value)
{
    const std::lock_guard lock(mutex_);
    for (Control& control : nodes[path].controls)
        if (control.id == id)
            control.value = value;
    sendControlEvent(path, id, V4L2_EVENT_CTRL_CH_VALUE, -1, true);
}

// Returns 0 for an unknown control, the same as a control whose value is 0.
int32_t FakeV4l2::controlValue(const std::string& path, uint32_t id)
{
    const std::lock_guard lock(mutex_);
    for (const Control& control : nodes[path].controls)
        if (control.id == id)
            return control.value;
    return 0;
}

// Works out what a real poll would report. POLLNVAL means an unknown descriptor, and an unplugged
// node reports error, hang-up and priority. POLLPRI is reported while events are pending. For the
// owner, POLLERR means not streaming, a broken queue or no buffers, and POLLIN means finished
// buffers are waiting. A descriptor with no owner on its node gets POLLERR. A descriptor that is
// not the owner, while another one is, gets nothing.
short FakeV4l2::pollEvents(int fd)
{
    const auto file = open_.find(fd);
    if (file == open_.end())
        return POLLNVAL;
    const Node& node = nodes[file->second.path];
    if (node.unplugged)
        return POLLERR | POLLHUP | POLLPRI;
    short events = file->second.pending.empty() ? 0 : POLLPRI;
    // A poll for events alone skips the buffer checks (vb2_core_poll).
    const short asked = file->second.asked;
    if (asked != 0 && !(asked & (POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM)))
        return events;
    if (node.owner == fd) {
        const auto queue = queues_.find(file->second.path);
        if (!node.streaming || node.queueError || queue == queues_.end() || queue->second.buffers.empty())
            events |= POLLERR;
        else if (!queue->second.done.empty())
            events |= POLLIN | POLLRDNORM;
    } else if (node.owner < 0) {
        events |= POLLERR; // not streaming
    }
    return events;
}

void FakeV4l2::ring(const std::string& path)
{
    // Each bell is readable exactly while its descriptor has something to report.
    for (auto& [fd, file] : open_)
        if (file.path == path)
            ringFile(fd, file);
}

// Drains the non-blocking eventfd until the read fails, then writes 1 if anything is reportable,
// so the bell is readable exactly in that case.
void FakeV4l2::ringFile(int fd, OpenFile& file)
{
    uint64_t drained = 0;
    while (::read(file.bell, &drained, sizeof drained) > 0) { }
    if (pollEvents(fd) & (POLLIN | POLLPRI | POLLERR | POLLHUP)) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(file.bell, &one, sizeof one);
    }
}

// Each known descriptor is swapped for its bell, polled for POLLIN, after recording what it asked
// so pollEvents can honour a poll for priority events alone. Other descriptors pass through to the
// real poll.
int FakeV4l2::Poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    std::vector<pollfd> real(fds, fds + count);
    {
        const std::lock_guard lock(mutex_);
        for (pollfd& entry : real) {
            const auto file = open_.find(entry.fd);
            if (file == open_.end())
                continue;
            file->second.asked = entry.events;
            ringFile(entry.fd, file->second);
            entry = {file->second.bell, POLLIN, 0};
        }
    }
    int ready;
    do {
        // An interrupted poll is retried with the full timeout again.
        ready = ::poll(real.data(), count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return ready;
    const std::lock_guard lock(mutex_);
    ready = 0;
    // For each bell that fired, the events are worked out again under the lock and masked to what
    // was asked, plus the error bits poll always reports. Every entry with any result counts as
    // ready.
    for (nfds_t i = 0; i < count; ++i) {
        if (open_.count(fds[i].fd))
            fds[i].revents =
                real[i].revents
                    ? static_cast<short>(pollEvents(fds[i].fd) & (fds[i].events | POLLERR | POLLHUP | POLLNVAL))
                    : 0;
        else
            fds[i].revents = real[i].revents;
        if (fds[i].revents)
            ++ready;
    }
    return ready;
}

// The offset must be an exact multiple of kOffsetStep, naming an existing buffer, and the length
// may not exceed that buffer. The buffer's own memory is returned, and mappings_ keeps it alive
// after REQBUFS or a release.
void* FakeV4l2::Mmap(size_t length, int fd, off_t offset)
{
    const std::lock_guard lock(mutex_);
    Node* node = nodeOf(fd);
    if (!node || node->unplugged) {
        errno = node ? ENODEV : EBADF;
        return MAP_FAILED;
    }
    Queue& queue = queues_[open_[fd].path];
    const auto index = static_cast<size_t>(offset / kOffsetStep);
    if (offset % kOffsetStep != 0 || index >= queue.buffers.size() || length > queue.buffers[index].memory->size()) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    void* address = queue.buffers[index].memory->data();
    if (mappings_.count(address)) {
        errno = EINVAL; // one mapping per buffer is all the program needs; a second is a fault
        return MAP_FAILED;
    }
    mappings_[address] = queue.buffers[index].memory;
    return address;
}

// Only an address returned by Mmap is accepted, and the length is not checked.
int FakeV4l2::Munmap(void* address, size_t)
{
    const std::lock_guard lock(mutex_);
    if (mappings_.erase(address) == 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

// Blocks on changed_ until the node is streaming and at least `queued` buffers are waiting for
// frames. Returns false on timeout.
bool FakeV4l2::WaitUntilQueued(const std::string& path, size_t queued, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        const auto queue = queues_.find(path);
        return nodes[path].streaming && queue != queues_.end() && queue->second.queued.size() >= queued;
    });
}

// The sequence advances even when the frame is dropped, so a dropped frame shows as a gap. The
// oldest queued buffer receives the bytes, cut to its size. Returns false when the node is not
// streaming or no buffer is queued.
bool FakeV4l2::DeliverFrame(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t flags,
                            std::optional<std::chrono::nanoseconds> timestamp)
{
    const std::lock_guard lock(mutex_);
    Node& node = nodes[path];
    Queue& queue = queues_[path];
    const uint32_t sequence = node.sequence++;
    if (!node.streaming || queue.queued.empty())
        return false;
    const uint32_t index = queue.queued.front();
    queue.queued.pop_front();
    Buffer& buffer = queue.buffers[index];
    const size_t used = std::min(bytes.size(), buffer.memory->size());
    if (used > 0) // an empty frame has no data to copy (and may have no pointer)
        std::memcpy(buffer.memory->data(), bytes.data(), used);
    buffer.bytesUsed = static_cast<uint32_t>(used);
    buffer.flags = flags;
    buffer.sequence = sequence;
    // As a driver does: the time of the frame's start on the monotonic clock.
    buffer.timestamp = timestamp ? *timestamp : std::chrono::steady_clock::now().time_since_epoch();
    buffer.queued = false;
    buffer.done = true;
    queue.done.push_back(index);
    ring(path);
    return true;
}

// Any edit to the node, made under the lock. Pollers and waiters are then woken so they see it.
void FakeV4l2::Change(const std::string& path, const std::function<void(Node&)>& change)
{
    const std::lock_guard lock(mutex_);
    change(nodes[path]);
    ring(path);
    changed_.notify_all();
}

// queueError makes QBUF and DQBUF fail with EIO, and poll report POLLERR for the owner, until
// REQBUFS or STREAMOFF clears it.
void FakeV4l2::BreakQueue(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    nodes[path].queueError = true;
    ring(path);
    changed_.notify_all();
}

// The predicate runs under the lock each time changed_ is notified, and the call returns false on
// timeout.
bool FakeV4l2::WaitUntil(const std::string& path, const std::function<bool(const Node&)>& ready,
                         std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return ready(nodes[path]); });
}

// Afterwards, calls on open descriptors fail with ENODEV, new opens fail with ENOENT, and poll
// reports error and hang-up. Ownership and the queue stay until Close.
void FakeV4l2::Unplug(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    nodes[path].unplugged = true;
    nodes[path].streaming = false;
    ring(path);
    changed_.notify_all();
}

// The number of buffers mapped and not yet unmapped.
int FakeV4l2::LiveMappings()
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(mappings_.size());
}

FakeV4l2::PixFormat FakeV4l2::CurrentFormat(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    return currentOf(nodes[path]);
}

// The most buffers the application held at once since the last REQBUFS, or 0 for a path without a
// queue.
size_t FakeV4l2::MostBuffersHeld(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    return queues_[path].mostHeld;
}

} // namespace lensorva::test
