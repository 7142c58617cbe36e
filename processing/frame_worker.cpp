// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_worker.h"

#include "platform/capture_stream.h"
#include "platform/newest_mailbox.h"
#include "processing/captured_frame_render.h"
#include "processing/decode_scale.h"
#include "processing/frame_error.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace lensorva {

// Everything the worker thread, the GUI thread and the stream's callback share.
struct FrameWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false; // the stream announced a frame (or its end) not yet looked at
    bool busy = false;  // the worker is taking or processing a frame
    bool stopping = false;
    bool ended = false;              // the stream ended; sticky
    NewestSlot<Finished> finished;   // full while a frame waits for the GUI thread
    Outcome outcome = Outcome::None; // of the frame in `finished`
    Orientation flipMode = FlipNone;
    FilterKind filterMode = FilterNormalColor;
    double viewZoom = 1.0;
    uint64_t generation = 0; // counts mode changes
};

void swap(FrameWorker::Finished& a, FrameWorker::Finished& b) noexcept
{
    std::swap(a.frame, b.frame);
    a.picture.swap(b.picture);
    std::swap(a.pictureWritten, b.pictureWritten);
    a.error.swap(b.error);
    swap(a.analysis, b.analysis);
    std::swap(a.frameSize, b.frameSize);
    std::swap(a.recipe, b.recipe);
    std::swap(a.stamp, b.stamp);
}

FrameWorker::FrameWorker(ICaptureStream& stream, Notify notify, Orientation flipMode, FilterKind filterMode)
    : FStream(stream), FNotify(std::move(notify)), FShared(std::make_shared<Shared>()),
      FRender(std::make_unique<CapturedFrameRender>())
{
    FShared->flipMode = flipMode;
    FShared->filterMode = filterMode;
    // The callback keeps only the shared state alive: the stream may outlive the worker.
    FStream.SetFrameReadyCallback([shared = FShared] {
        {
            const std::lock_guard lock(shared->mutex);
            shared->ready = true;
        }
        shared->changed.notify_all();
    });
}

FrameWorker::~FrameWorker()
{
    Stop();
}

void FrameWorker::Start()
{
    if (FThread.Running())
        return;
    const auto wake = [shared = FShared] {
        {
            const std::lock_guard lock(shared->mutex);
            shared->stopping = true;
        }
        shared->changed.notify_all();
    };
    if (!FThread.Start([this](std::stop_token) { Run(); }, wake)) {
        {
            const std::lock_guard lock(FShared->mutex);
            FShared->ended = true;
        }
        if (FNotify)
            FNotify();
    }
}

void FrameWorker::Stop()
{
    FThread.Stop();
}

void FrameWorker::SetModes(Orientation flipMode, FilterKind filterMode)
{
    Shared& s = *FShared;
    {
        const std::lock_guard lock(s.mutex);
        if (s.flipMode == flipMode && s.filterMode == filterMode)
            return;
        s.flipMode = flipMode;
        s.filterMode = filterMode;
        ++s.generation;
        // A frame finished under the old modes is not shown; the stream may already
        // hold a newer one.
        if (s.finished.Full()) {
            s.finished.Discard();
            s.ready = true;
        }
    }
    s.changed.notify_all();
}

void FrameWorker::SetViewZoom(double zoom)
{
    // A frame decoded at the old scale is still shown, stretched: no need to drop it.
    const std::lock_guard lock(FShared->mutex);
    FShared->viewZoom = zoom;
}

FrameWorker::Outcome FrameWorker::Take()
{
    Shared& s = *FShared;
    Outcome outcome = Outcome::None;
    {
        const std::lock_guard lock(s.mutex);
        if (s.finished.Take(FTaken)) {
            outcome = s.outcome;
        } else if (s.ended) {
            return Outcome::Ended;
        } else {
            return Outcome::None;
        }
    }
    s.changed.notify_all();
    return outcome;
}

void FrameWorker::Notified()
{
    FNotifyPending.store(false);
}

bool FrameWorker::WaitForFinished(std::chrono::milliseconds timeout)
{
    Shared& s = *FShared;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, timeout, [&s] { return s.finished.Full() || s.ended; });
}

bool FrameWorker::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    Shared& s = *FShared;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, timeout,
                              [&s] { return !s.busy && (!s.ready || s.finished.Full() || s.ended || s.stopping); });
}

void FrameWorker::Run()
{
    Shared& s = *FShared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.changed.wait(lock, [&s] { return s.stopping || (s.ready && !s.finished.Full() && !s.ended); });
        if (s.stopping)
            return;
        s.ready = false;
        s.busy = true;
        const Orientation flipMode = s.flipMode;
        const FilterKind filterMode = s.filterMode;
        const double zoom = s.viewZoom;
        const uint64_t generation = s.generation;
        lock.unlock();
        const Outcome outcome = Process(FWork, flipMode, filterMode, zoom);
        lock.lock();
        if (outcome == Outcome::Frame && FWork.pictureWritten && generation == s.generation &&
            FAnalyser.ShownWanted()) {
            // A picture the view will show goes to the recording of the view too; one made
            // under modes that no longer hold never does.
            lock.unlock();
            OfferShown(FWork);
            lock.lock();
        }
        s.busy = false;
        if (outcome == Outcome::None || (outcome != Outcome::Ended && generation != s.generation)) {
            // Nothing new, or made under modes that no longer hold: look again when
            // the modes changed, else wait for the stream.
            if (outcome != Outcome::None)
                s.ready = true;
            s.changed.notify_all();
            continue;
        }
        if (outcome == Outcome::Ended) {
            s.ended = true;
        } else {
            s.finished.Put(FWork); // empty here: the loop waits until the last one was taken
            s.outcome = outcome;
            // One announcement may stand for several events (the last frame and the
            // end): look again once this frame is taken, and sleep only on "no new frame".
            s.ready = true;
        }
        s.changed.notify_all();
        // Under the lock, so that whoever sees the frame finished also sees it announced.
        if (!FNotifyPending.exchange(true) && FNotify) {
            try {
                FNotify();
            } catch (...) {
                // Losing one wake-up is better than losing the thread; the window's
                // timer still looks now and then.
            }
        }
    }
}

void FrameWorker::OfferShown(const Finished& work)
{
    try {
        FAnalyser.OfferShown(work.picture, work.frameSize, work.stamp);
    } catch (...) {
        // Out of memory for the copy: the recording misses this picture, the view shows it.
    }
}

FrameWorker::Outcome FrameWorker::ProcessRaw(Finished& work, Orientation flipMode, FilterKind filterMode, double zoom)
{
    // A measurement is of the frame's own resolution, so a frame due for one is decoded whole.
    const FrameAnalyser::Plan analysis = FAnalyser.MeasurementDue();
    FRender->Prepare(work, flipMode, filterMode, DecodeScale(zoom, analysis.measure || FAnalyser.ShownWanted()));
    try {
        switch (FStream.TakeRawFrame(*FRender)) {
        case ICaptureStream::FrameResult::NoNewFrame:
            return Outcome::None;
        case ICaptureStream::FrameResult::Ended:
            return Outcome::Ended;
        case ICaptureStream::FrameResult::Frame:
            FAnalyser.Analyse(work.pictureWritten ? work.picture : QImage(), analysis, work.analysis);
            work.error.clear();
            return Outcome::Frame;
        }
    } catch (...) {
        work.error = CurrentOneLineError();
    }
    // A filter failed: the frame, decoded and oriented, is still the frame.
    work.pictureWritten = false;
    work.recipe.kind = FrameRecipe::Kind::None;
    return Outcome::Error;
}

FrameWorker::Outcome FrameWorker::Process(Finished& work, Orientation flipMode, FilterKind filterMode, double zoom)
{
    if (FStream.LendsRawFrames())
        return ProcessRaw(work, flipMode, filterMode, zoom);
    // Every error is reported as the frame's and the next frame tries again.
    const FrameAnalyser::Plan analysis = FAnalyser.MeasurementDue();
    try {
        switch (FStream.TakeFrame(work.frame, work.stamp)) {
        case ICaptureStream::FrameResult::NoNewFrame:
            return Outcome::None;
        case ICaptureStream::FrameResult::Ended:
            return Outcome::Ended;
        case ICaptureStream::FrameResult::Frame:
            break;
        }
    } catch (...) {
        work.frame.release(); // no telling what the stream left in it
        work.error = CurrentOneLineError();
        return Outcome::Error;
    }
    try {
        work.recipe.kind = FrameRecipe::Kind::None;
        work.pictureWritten = RenderDisplayFrame(work.frame, flipMode, filterMode, work.picture, FScratch);
        FAnalyser.Analyse(work.pictureWritten ? work.picture : QImage(), analysis, work.analysis);
        work.frameSize = work.frame.size();
        work.error.clear();
        return Outcome::Frame;
    } catch (...) {
        work.error = CurrentOneLineError();
    }
    work.pictureWritten = false;
    return Outcome::Error;
}

} // namespace lensorva
