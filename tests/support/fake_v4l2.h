// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/v4l2/v4l2_io.h"

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lensorva::test {

// A kernel made of tables: each node answers the V4L2 ioctls from its entries,
// the way uvcvideo answers them. It also streams: buffers are memory the fake
// owns, filled by the test with `DeliverFrame`. Safe to drive from a test while a
// capture thread uses it.
class FakeV4l2 : public v4l2::IIo {
public:
    struct FrameSize {
        uint32_t type = 1;                                  // V4L2_FRMSIZE_TYPE_*
        uint32_t width = 0, height = 0;                     // discrete
        uint32_t minWidth = 0, maxWidth = 0, stepWidth = 0; // stepwise / continuous
        uint32_t minHeight = 0, maxHeight = 0, stepHeight = 0;
        std::vector<v4l2_fract> intervals; // discrete frame intervals (seconds per frame), as listed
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
    // The format a node streams, as VIDIOC_G_FMT reports it.
    struct PixFormat {
        uint32_t pixelFormat = 0;
        uint32_t width = 0, height = 0;
        uint32_t bytesPerLine = 0, sizeImage = 0;
    };
    struct Node {
        std::string card;
        uint32_t capabilities = 0; // device_caps is used when V4L2_CAP_DEVICE_CAPS is set
        uint32_t deviceCaps = 0;
        std::vector<Format> formats;
        int openError = 0;                // errno open fails with (uvcvideo: EACCES, ENOENT, ENODEV; never EBUSY)
        bool enumeratesFrameSizes = true; // false: VIDIOC_ENUM_FRAMESIZES is ENOTTY
        std::vector<Control> controls;    // any order: the walk goes by id
        std::vector<ControlWrite> writes;
        uint32_t rowPadding = 0;     // bytes added to each row of raw formats
        uint32_t grantedBuffers = 0; // 0: as many as asked (up to 32)
        int frameRateError = 0;      // errno VIDIOC_S_PARM fails with; 0: accepted

        // Streaming state, kept by the fake.
        PixFormat current;                    // zero until the first S_FMT/G_FMT: the first format's first size
        std::vector<PixFormat> setFormats;    // every S_FMT answer
        v4l2_fract timePerFrame{0, 0};        // set by S_PARM; {0, 0}: the size's first interval
        std::vector<v4l2_fract> setIntervals; // every S_PARM request that reached the camera
        int owner = -1;                       // the descriptor that holds the stream (uvc: one per camera)
        bool streaming = false;
        bool unplugged = false;
        uint32_t sequence = 0;
        int subscribedEvents = 0;
        // The queue's error state (vb2 after a transfer error): DQBUF and QBUF fail
        // with EIO and poll says POLLERR, until STREAMOFF or REQBUFS.
        bool queueError = false;
        int failingStreamOns = 0; // the next this many STREAMON calls fail with EIO (no bandwidth)
        int streamOns = 0;        // STREAMON calls that started the stream
        int streamOffs = 0;       // STREAMOFF calls
    };

    // Controls with the value at their default.
    static Control IntegerControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t step,
                                  int32_t defaultValue);
    static Control BooleanControl(uint32_t id, std::string name, int32_t defaultValue);
    static Control MenuControl(uint32_t id, std::string name, int32_t min, int32_t max, int32_t defaultValue,
                               std::map<uint32_t, std::string> entries);

    FakeV4l2() = default;
    ~FakeV4l2() override;

    std::map<std::string, Node> nodes;
    std::vector<std::string> nodeOrder; // as the directory listing returns them
    int openCount = 0;
    int closeCount = 0;

    // A capture node with a name and formats.
    static Node CaptureNode(std::string card, std::vector<Format> formats = {});
    void Add(const std::string& path, Node node);

    std::vector<std::string> VideoNodes() override;
    int Open(const std::string& path, int flags) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    int Close(int fd) override;
    void* Mmap(size_t length, int fd, off_t offset) override;
    int Munmap(void* address, size_t length) override;
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;

    // Waits until `path` streams with `queued` buffers in the driver's queue.
    bool WaitUntilQueued(const std::string& path, size_t queued,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Fills the oldest queued buffer with `bytes` (cut to the buffer's length) and
    // hands it to the application; false when no buffer was queued (the frame is
    // lost, as the camera's would be). `flags` adds V4L2_BUF_FLAG_* (ERROR). The buffer
    // is stamped with `timestamp` on the monotonic clock (now, when not given).
    bool DeliverFrame(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t flags = 0,
                      std::optional<std::chrono::nanoseconds> timestamp = std::nullopt);
    // Changes the node at `path` while the program may be using it.
    void Change(const std::string& path, const std::function<void(Node&)>& change);
    // The queue goes into its error state (see Node::queueError), as after a USB error.
    void BreakQueue(const std::string& path);
    // Waits until `ready` holds for the node at `path` (checked whenever the fake's
    // state changes); false on timeout.
    bool WaitUntil(const std::string& path, const std::function<bool(const Node&)>& ready,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The camera leaves: every later call on its descriptors fails with ENODEV.
    void Unplug(const std::string& path);
    // Buffers mapped and not yet unmapped, over all nodes.
    int LiveMappings();
    // The camera changes a control by itself (an auto mode at work): value and events.
    void ChangeOnCamera(const std::string& path, uint32_t id, int32_t value);
    // The value a control of `path` holds now; 0 when the node has no such control.
    int32_t controlValue(const std::string& path, uint32_t id);
    // The format `path` streams now.
    PixFormat CurrentFormat(const std::string& path);
    // Buffers the application holds (dequeued, not queued again), at most ever.
    size_t MostBuffersHeld(const std::string& path);

protected:
    // The node behind an open descriptor; nullptr when not open.
    Node* nodeOf(int fd);
    int controlIoctl(int fd, Node& node, unsigned long request, void* arg);

private:
    struct Buffer {
        std::shared_ptr<std::vector<uint8_t>> memory; // outlives REQBUFS(0) while mapped
        bool queued = false;
        bool done = false;
        uint32_t bytesUsed = 0;
        uint32_t flags = 0;
        uint32_t sequence = 0;
        std::chrono::nanoseconds timestamp{0};
    };
    struct Queue {
        std::vector<Buffer> buffers;
        std::deque<uint32_t> queued; // oldest first
        std::deque<uint32_t> done;
        size_t held = 0;
        size_t mostHeld = 0;
    };
    struct OpenFile {
        std::string path;
        int bell = -1;                              // an eventfd that is readable while poll has something to report
        std::map<uint32_t, uint32_t> subscriptions; // control id -> V4L2_EVENT_SUB_FL_*
        std::map<uint32_t, uint32_t> pending;       // control id -> V4L2_EVENT_CTRL_CH_* merged
        short asked = 0;                            // the events last polled for; 0: not polled yet
    };
    // Queues a control event for every descriptor subscribed to `id` (the setter
    // only when it asked for feedback, or `toSetter`).
    void sendControlEvent(const std::string& path, uint32_t id, uint32_t changes, int setter, bool toSetter);
    void fillControlEvent(const Node& node, uint32_t id, uint32_t changes, v4l2_event& event);

    int streamIoctl(int fd, Node& node, unsigned long request, void* arg);
    int frameRateIoctl(Node& node, unsigned long request, void* arg);
    // The intervals the node lists for a code and size.
    const std::vector<v4l2_fract>* intervalsOf(const Node& node, uint32_t pixelFormat, uint32_t width,
                                               uint32_t height) const;
    PixFormat adjust(const Node& node, uint32_t pixelFormat, uint32_t width, uint32_t height) const;
    PixFormat& currentOf(Node& node);
    short pollEvents(int fd);
    void ring(const std::string& path);
    void ringFile(int fd, OpenFile& file);
    void releaseStream(const std::string& path, Node& node);

    std::recursive_mutex mutex_;
    std::condition_variable_any changed_;
    std::map<int, OpenFile> open_;
    std::map<std::string, Queue> queues_;
    std::map<void*, std::shared_ptr<std::vector<uint8_t>>> mappings_;
    int nextFd_ = 100;
};

// The bytes of one frame per row of `rows`, rows padded to `bytesPerLine`.
std::vector<uint8_t> PadRows(const std::vector<uint8_t>& packed, size_t rowBytes, size_t rows, size_t bytesPerLine);

} // namespace lensorva::test
