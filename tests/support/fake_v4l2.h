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
    struct Node {
        std::string card;
        uint32_t capabilities = 0; // device_caps is used when V4L2_CAP_DEVICE_CAPS is set
        uint32_t deviceCaps = 0;
        std::vector<Format> formats;
        bool openFails = false;
    };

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

private:
    std::map<int, std::string> open_;
    int nextFd_ = 100;
};

} // namespace lensorva::test
