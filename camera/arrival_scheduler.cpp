#include "camera/arrival_scheduler.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace lensorva {

// What the workers share with the scheduler; it outlives the scheduler until the
// last worker has ended.
struct ArrivalScheduler::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
};

ArrivalScheduler::ArrivalScheduler(std::function<void()> task, QObject* parent)
    : QObject(parent), task_(std::move(task)), shared_(std::make_shared<Shared>())
{
}

ArrivalScheduler::~ArrivalScheduler()
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
    }
    shared_->wake.notify_all();
    // Tasks already handed over are queued events of this object: QObject drops
    // them as it is destroyed, which releases the workers waiting for them.
}

bool ArrivalScheduler::Schedule(std::chrono::milliseconds delay)
{
    try {
        std::thread([shared = shared_, delay, self = this] {
            std::unique_lock lock(shared->mutex);
            if (shared->wake.wait_for(lock, delay, [&] { return shared->cancelled; }))
                return;
            // The scheduler cannot be destroyed while this lock is held, so handing
            // the task over to it is safe. The promise is kept only by the handed-over
            // call: run or dropped, it ends the wait below.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            QMetaObject::invokeMethod(
                self,
                [self, done] {
                    self->RunTask();
                    done->set_value();
                },
                Qt::QueuedConnection);
            done.reset();
            lock.unlock();
            finished.wait();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ArrivalScheduler::RunTask()
{
    // No exception may leave a call handed to the event loop.
    try {
        if (task_)
            task_();
    } catch (...) {
    }
}

} // namespace lensorva
