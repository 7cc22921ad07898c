/*
 * Timer sources that pass firings of the main run loop to a handler on a chosen queue. The timer
 * is armed once the source has both a time and a resume, in either order. A firing is counted and
 * starts a handler run unless one is already queued or under way. The source's mutex guards this
 * state and is taken before the loop's own lock, which the loop releases before it fires a timer.
 */
#include "platform/dispatch/DispatchSource.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/DispatchQueueKinds.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/MainLoop.h"

#include <mutex>

using dispatch_internal::kNever;
using dispatch_internal::MainLoop;
using dispatch_internal::reportMisuse;

// The run loop holds a started source strongly until it is cancelled or its
// one firing has happened, as the device kept a resumed source alive.
class DispatchSource final : public dispatch_internal::LoopTimer {
public:
    explicit DispatchSource(dispatch_queue_t queue) : queue_(std::move(queue)) {}

    void setTimer(dispatch_time_t start, std::uint64_t interval) {
        std::lock_guard lock(mutex_);
        start_ = start;
        period_ =
            (interval == 0 || interval >= static_cast<std::uint64_t>(kNever)) ? 0 : static_cast<std::int64_t>(interval);
        timerSet_ = true;
        if (!suspended_ && !cancelled_) armLocked();
    }

    void setHandler(dispatch_block_t handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    void resume() {
        std::lock_guard lock(mutex_);
        if (!suspended_) {
            reportMisuse("dispatch_resume on a source that is not suspended; ignored");
            return;
        }
        suspended_ = false;
        if (timerSet_ && !cancelled_) armLocked();
    }

    void cancel() {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            // Set before the timer is taken out, so that a setTimer or resume on another thread
            // sees the flag and cannot arm it again.
            cancelled_ = true;
        }
        MainLoop::shared().unschedule(*this);
    }

protected:
    void loopTimerFired() override {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            ++pending_;
            if (handlerQueued_) return;  // the run under way takes this firing too
            handlerQueued_ = true;
        }
        // This strong reference keeps the source alive until the queued run has finished, even if
        // the loop and the caller let go of it.
        auto self = std::static_pointer_cast<DispatchSource>(shared_from_this());
        if (queue_->isMain()) self->runHandler();
        else queue_->async([self] { self->runHandler(); });
    }

private:
    // Needs mutex_ held. NOW is read from the clock here, so a source set to NOW while suspended
    // fires on resume. A start already past fires once and keeps its phase: start 100, period 50,
    // armed at 230 fires at 230 and next at 250.
    void armLocked() {
        const std::int64_t due = dispatch_internal::seamNanoseconds(start_);
        if (due == kNever) {
            MainLoop::shared().unschedule(*this);
            return;
        }
        auto self = std::static_pointer_cast<DispatchSource>(shared_from_this());
        MainLoop::shared().reschedule(self, due, period_);
    }

    void runHandler() {
        std::unique_lock lock(mutex_);
        while (pending_ > 0 && !cancelled_) {
            pending_ = 0;
            // The copy lets the handler run unlocked, so it may replace itself, change the timer
            // or cancel the source. Three firings meanwhile leave pending_ at 3 and cause one more
            // run.
            dispatch_block_t handler = handler_;
            lock.unlock();
            if (handler) handler();
            handler = nullptr;
            lock.lock();
        }
        pending_ = 0;
        // Cleared under the same lock as the last check of pending_, so a new firing is either
        // seen by that check or queues another run.
        handlerQueued_ = false;
    }

    const dispatch_queue_t queue_;
    std::mutex mutex_;
    dispatch_block_t handler_;
    dispatch_time_t start_ = DISPATCH_TIME_FOREVER;
    std::int64_t period_ = 0;  // 0: fires once
    bool timerSet_ = false;
    bool suspended_ = true;
    bool cancelled_ = false;
    bool handlerQueued_ = false;
    long pending_ = 0;
};

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, std::uintptr_t handle, unsigned long mask,
                                         const dispatch_queue_t& queue) {
    if (type != DISPATCH_SOURCE_TYPE_TIMER || handle != 0 || mask != 0) {
        reportMisuse("dispatch_source_create: a timer source takes handle 0 and mask 0");
        return nullptr;
    }
    if (!queue) {
        reportMisuse("dispatch_source_create with no queue");
        return nullptr;
    }
    return std::make_shared<DispatchSource>(queue);
}

void dispatch_source_set_timer(const dispatch_source_t& source, dispatch_time_t start, std::uint64_t interval,
                               std::uint64_t /*leeway*/) {
    if (!source) return reportMisuse("dispatch_source_set_timer on no source");
    source->setTimer(start, interval);
}

void dispatch_source_set_event_handler(const dispatch_source_t& source, dispatch_block_t handler) {
    if (!source) return reportMisuse("dispatch_source_set_event_handler on no source");
    source->setHandler(std::move(handler));
}

void dispatch_resume(const dispatch_source_t& source) {
    if (!source) return reportMisuse("dispatch_resume on no source");
    source->resume();
}

void dispatch_source_cancel(const dispatch_source_t& source) {
    if (!source) return reportMisuse("dispatch_source_cancel on no source");
    source->cancel();
}
