#include "support/fake_v4l2.h"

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
    default:
        errno = ENOTTY;
        return -1;
    }
    errno = EINVAL;
    return -1;
}

} // namespace lensorva::test
