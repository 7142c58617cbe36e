#include "support/fake_v4l2.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>

namespace lensorva::test {

FakeV4l2::Node FakeV4l2::CaptureNode(std::string card, std::vector<Format> formats)
{
    Node node;
    node.card = std::move(card);
    node.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
    node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    node.formats = std::move(formats);
    return node;
}

FakeV4l2::Control FakeV4l2::IntegerControl(uint32_t id, std::string name, int32_t min, int32_t max,
                                           int32_t step, int32_t defaultValue)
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

FakeV4l2::Control FakeV4l2::BooleanControl(uint32_t id, std::string name, int32_t defaultValue)
{
    Control control = IntegerControl(id, std::move(name), 0, 1, 1, defaultValue);
    control.type = V4L2_CTRL_TYPE_BOOLEAN;
    return control;
}

FakeV4l2::Control FakeV4l2::MenuControl(uint32_t id, std::string name, int32_t min, int32_t max,
                                        int32_t defaultValue, std::map<uint32_t, std::string> entries)
{
    Control control = IntegerControl(id, std::move(name), min, max, 1, defaultValue);
    control.type = V4L2_CTRL_TYPE_MENU;
    control.menu = std::move(entries);
    return control;
}

void FakeV4l2::Add(const std::string& path, Node node)
{
    nodes[path] = std::move(node);
    nodeOrder.push_back(path);
}

std::vector<std::string> FakeV4l2::videoNodes()
{
    return v4l2::sortVideoNodes(nodeOrder);
}

int FakeV4l2::open(const std::string& path, int)
{
    const auto it = nodes.find(path);
    if (it == nodes.end() || it->second.openFails) {
        errno = it == nodes.end() ? ENOENT : EBUSY;
        return -1;
    }
    ++openCount;
    const int fd = nextFd_++;
    open_[fd] = path;
    return fd;
}

int FakeV4l2::close(int fd)
{
    if (open_.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    ++closeCount;
    return 0;
}

FakeV4l2::Node* FakeV4l2::nodeOf(int fd)
{
    const auto it = open_.find(fd);
    return it == open_.end() ? nullptr : &nodes[it->second];
}

int FakeV4l2::ioctl(int fd, unsigned long request, void* arg)
{
    Node* node = nodeOf(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof *cap);
        std::strncpy(reinterpret_cast<char*>(cap->card), node->card.c_str(), sizeof cap->card - 1);
        std::strncpy(reinterpret_cast<char*>(cap->driver), "fake", sizeof cap->driver - 1);
        cap->capabilities = node->capabilities;
        cap->device_caps = node->deviceCaps;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= node->formats.size())
            break;
        desc->pixelformat = node->formats[desc->index].pixelFormat;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        for (const Format& format : node->formats) {
            if (format.pixelFormat != size->pixel_format || size->index >= format.sizes.size())
                continue;
            const FrameSize& entry = format.sizes[size->index];
            size->type = entry.type;
            if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                size->discrete.width = entry.width;
                size->discrete.height = entry.height;
            } else {
                size->stepwise = {entry.minWidth, entry.maxWidth, entry.stepWidth,
                                  entry.minHeight, entry.maxHeight, entry.stepHeight};
            }
            return 0;
        }
        break;
    }
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERYMENU:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
        return controlIoctl(*node, request, arg);
    default:
        errno = ENOTTY;
        return -1;
    }
    errno = EINVAL;
    return -1;
}

int FakeV4l2::controlIoctl(Node& node, unsigned long request, void* arg)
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
        const Control* control = find(menu->id);
        if (!control || (control->type != V4L2_CTRL_TYPE_MENU && control->type != V4L2_CTRL_TYPE_INTEGER_MENU))
            return fail(EINVAL);
        const auto entry = control->menu.find(menu->index);
        if (entry == control->menu.end() || static_cast<int64_t>(menu->index) < control->minimum ||
            static_cast<int64_t>(menu->index) > control->maximum)
            return fail(EINVAL);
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
        if (control->flags & V4L2_CTRL_FLAG_WRITE_ONLY)
            return fail(EACCES);
        value->value = control->value;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto* value = static_cast<v4l2_control*>(arg);
        node.writes.push_back({value->id, value->value});
        Control* control = find(value->id);
        if (!control)
            return fail(EINVAL);
        if (control->writeError)
            return fail(control->writeError);
        if (control->flags & V4L2_CTRL_FLAG_READ_ONLY)
            return fail(EACCES);
        if (control->type == V4L2_CTRL_TYPE_MENU && !control->menu.count(static_cast<uint32_t>(value->value)))
            return fail(EINVAL);
        // Like the kernel, an integer outside the range is clamped, not refused.
        control->value = std::clamp(value->value, control->minimum, control->maximum);
        return 0;
    }
    default:
        return fail(ENOTTY);
    }
}

} // namespace lensorva::test
