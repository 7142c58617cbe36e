// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_stamp.h"
#include "platform/owned_thread.h"
#include "processing/display_picture.h"
#include "processing/frame_analysis.h"
#include "processing/frame_recipe.h"

#include <QImage>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace lensorva {

class CapturedFrameRender;
class ICaptureStream;

// The frame work off the GUI thread: a thread of its own takes the newest frame
// from a capture stream when the stream says one is ready, orients, filters and
// converts it into a 32-bit display picture, and hands the finished frame over.
// One finished frame at a time: until the GUI thread has taken it, the worker
// takes nothing more from the stream, so frames that will not be shown are
// neither decoded nor processed, and no queue builds up.
class FrameWorker {
public:
    enum class Outcome {
        None,  // nothing new since the last take
        Frame, // a frame and its picture
        Error, // a frame whose filter failed: `frame` (oriented) and `error` are set
        Ended, // the stream ended; from then on every take says so
    };
    // What the GUI thread takes; buffers move between the worker and the taker,
    // so a steady stream allocates nothing.
    struct Finished {
        cv::Mat frame;               // oriented, not filtered; empty when `recipe` makes it on request
        QImage picture;              // the display picture (Format_RGB32), smaller than the frame when decoded scaled
        bool pictureWritten = false; // false: leave the shown picture as it is
        QString error;
        FrameAnalysis analysis; // measurement and focus peaking, when wanted
        cv::Size frameSize;     // the oriented frame's size, whether or not `frame` was made
        FrameRecipe recipe;     // how `frame` is made when it is wanted
        FrameStamp stamp;       // when the camera captured it, as far as its stream tells
    };
    // Runs on the worker thread after each finished frame and at the end; coalesced:
    // not again until `Notified()` was called. Called under the worker's lock: it
    // must only post a wake-up, never call back into the worker.
    using Notify = std::function<void()>;

    // Registers itself as the stream's frame-ready callback: create it before the
    // stream starts. `stream` must outlive `Stop()` (or the worker).
    FrameWorker(ICaptureStream& stream, Notify notify, Orientation flipMode, FilterKind filterMode);
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // Starts the thread; one that cannot be created counts as an ended stream.
    void Start();
    // Ends the thread and waits for it; the stream may still call its callback afterwards.
    void Stop();

    // The modes for the frames taken from now on. A finished frame made under
    // other modes is dropped, and the worker looks for a frame again.
    void SetModes(Orientation flipMode, FilterKind filterMode);
    // What to measure and mark besides the picture; set before Start(). `switches`
    // must outlive the worker.
    void FollowAnalysis(const FrameAnalysisSwitches& switches) { FAnalyser.Follow(&switches); }
    // The view's zoom for the frames taken from now on: JPEG frames for a view
    // zoomed out to 1/2, 1/4 or 1/8 are decoded at that scale (see DecodeScale).
    void SetViewZoom(double zoom);

    // GUI thread: takes the finished frame, if any, into `Taken()`; the buffers
    // `Taken()` held go back to the worker for reuse.
    Outcome Take();
    // GUI thread: what the last `Take()` of a frame or an error handed over.
    Finished& Taken() { return FTaken; }
    // GUI thread: the notification arrived; the next finished frame notifies again.
    void Notified();

    // For tests and benchmarks: waits until a finished frame of the current modes
    // (or the end) can be taken; false on timeout.
    bool WaitForFinished(std::chrono::milliseconds timeout);
    // For tests: waits until the worker has acted on every wake-up so far; false on timeout.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

private:
    struct Shared; // outlives the worker while the stream still holds its callback

    void Run();
    Outcome Process(Finished& work, Orientation flipMode, FilterKind filterMode, double zoom);
    Outcome ProcessRaw(Finished& work, Orientation flipMode, FilterKind filterMode, double zoom);
    // Hands a finished picture to the recording of the view, if one listens.
    void OfferShown(const Finished& work);

    ICaptureStream& FStream;
    Notify FNotify;
    std::shared_ptr<Shared> FShared;
    std::atomic<bool> FNotifyPending{false};
    RenderScratch FScratch;                       // worker thread only
    FrameAnalyser FAnalyser;                      // worker thread only
    std::unique_ptr<CapturedFrameRender> FRender; // worker thread only; for streams that lend raw frames
    Finished FWork;                               // worker thread only
    Finished FTaken;                              // GUI thread only
    OwnedThread FThread;                          // last: stopped before the rest goes
};

// Exchanges the buffers of two finished frames without copying any.
void swap(FrameWorker::Finished& a, FrameWorker::Finished& b) noexcept;

} // namespace lensorva
