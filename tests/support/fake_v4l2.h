#pragma once

#include "platform/v4l2/v4l2_io.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lensorva::test {

// A kernel made of tables: each node answers the V4L2 ioctls from its entries.
class FakeV4l2 : public v4l2::IIo {
public:
    struct FrameSize {
        uint32_t type = 1; // V4L2_FRMSIZE_TYPE_*
        uint32_t width = 0, height = 0;              // discrete
        uint32_t minWidth = 0, maxWidth = 0, stepWidth = 0;    // stepwise / continuous
        uint32_t minHeight = 0, maxHeight = 0, stepHeight = 0;
    };
    struct Format {
        uint32_t pixelFormat = 0;
        std::vector<FrameSize> sizes;
    };
    struct Control {
        uint32_t id = 0;
        uint32_t type = 1; // V4L2_CTRL_TYPE_*
        std::string name;
        int32_t minimum = 0, maximum = 0, step = 1, defaultValue = 0;
        int32_t value = 0;
        uint32_t flags = 0;                   // V4L2_CTRL_FLAG_*
        std::map<uint32_t, std::string> menu; // the entries a menu offers, by index
        int writeError = 0;                   // errno S_CTRL fails with; 0: accepted
    };
    // One VIDIOC_S_CTRL as it reached the kernel, accepted or not.
    struct ControlWrite {
        uint32_t id = 0;
        int32_t value = 0;
        bool operator==(const ControlWrite&) const = default;
    };
    struct Node {
        std::string card;
        uint32_t capabilities = 0; // device_caps is used when V4L2_CAP_DEVICE_CAPS is set
        uint32_t deviceCaps = 0;
        std::vector<Format> formats;
        bool openFails = false;
        std::vector<Control> controls; // any order: the walk goes by id
        std::vector<ControlWrite> writes;
    };

    // Controls with the value at their default.
    static Control IntegerControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t step,
                                  int32_t defaultValue);
    static Control BooleanControl(uint32_t id, std::string name, int32_t defaultValue);
    static Control MenuControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t defaultValue,
                               std::map<uint32_t, std::string> entries);

    std::map<std::string, Node> nodes;
    std::vector<std::string> nodeOrder; // as the directory listing returns them
    int openCount = 0;
    int closeCount = 0;

    // A capture node with a name and formats.
    static Node CaptureNode(std::string card, std::vector<Format> formats = {});
    void Add(const std::string& path, Node node);

    std::vector<std::string> videoNodes() override;
    int open(const std::string& path, int flags) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    int close(int fd) override;

protected:
    // The node behind an open descriptor; nullptr when not open.
    Node* nodeOf(int fd);
    int controlIoctl(Node& node, unsigned long request, void* arg);

private:
    std::map<int, std::string> open_;
    int nextFd_ = 100;
};

} // namespace lensorva::test
