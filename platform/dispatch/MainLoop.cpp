// Condition-variable waits here sit in predicate loops: they neither return
// early on a signal (the system call is restarted) nor trust a spurious wake.
#include "platform/dispatch/MainLoop.h"

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/DispatchInternal.h"

#include <chrono>
#include <vector>

namespace dispatch_internal {

namespace {
// How long settling waits for background work before it gives up and says so.
constexpr auto kSettleLimit = std::chrono::seconds(10);
}  // namespace

MainLoop& MainLoop::shared() {
    // Never destroyed: pool threads may still report to it while the process
    // exits.
    static MainLoop* loop = new MainLoop;
    return *loop;
}

bool MainLoop::onMainThread(const char* operation) const {
    if (isMainThread()) return true;
    reportMisuse("%s runs the main run loop and must be called on the main thread", operation);
    return false;
}

void MainLoop::signalLocked() {
    ++generation_;
    changed_.notify_all();
}

void MainLoop::insertLocked(const std::shared_ptr<LoopTimer>& timer) {
    timer->order_ = nextOrder_++;
    timer->scheduled_ = true;
    timers_.emplace(Key{timer->due_, timer->order_}, timer);
    signalLocked();
}

void MainLoop::schedule(const std::shared_ptr<LoopTimer>& timer) {
    std::lock_guard lock(mutex_);
    if (!timer->scheduled_) insertLocked(timer);
}

void MainLoop::reschedule(const std::shared_ptr<LoopTimer>& timer, std::int64_t due, std::int64_t interval) {
    std::lock_guard lock(mutex_);
    if (timer->scheduled_) timers_.erase(Key{timer->due_, timer->order_});
    timer->due_ = due;
    timer->interval_ = interval > 0 ? interval : 0;
    insertLocked(timer);
}

void MainLoop::unschedule(LoopTimer& timer) {
    std::shared_ptr<LoopTimer> released;  // let go of it outside the lock
    std::lock_guard lock(mutex_);
    if (!timer.scheduled_) return;
    auto found = timers_.find(Key{timer.due_, timer.order_});
    if (found != timers_.end()) {
        released = std::move(found->second);
        timers_.erase(found);
    }
    timer.scheduled_ = false;
}

bool MainLoop::isScheduled(const LoopTimer& timer) const {
    std::lock_guard lock(mutex_);
    return timer.scheduled_;
}

std::int64_t MainLoop::dueOf(const LoopTimer& timer) const {
    std::lock_guard lock(mutex_);
    return timer.due_;
}

void MainLoop::enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    mainQueue_.push_back(std::move(work));
    signalLocked();
}

void MainLoop::backgroundWorkBegan() {
    std::lock_guard lock(mutex_);
    ++background_;
}

void MainLoop::backgroundWorkEnded() {
    std::lock_guard lock(mutex_);
    if (--background_ == 0) signalLocked();
}

std::optional<std::int64_t> MainLoop::earliestDue() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

void MainLoop::runPass() {
    const std::int64_t now = DispatchClock::nowNanoseconds();
    std::unique_lock lock(mutex_);
    const std::uint64_t passOrder = nextOrder_;
    for (;;) {
        auto due = timers_.begin();
        while (due != timers_.end() && due->first.first <= now && due->first.second >= passOrder) ++due;
        if (due == timers_.end() || due->first.first > now) break;
        std::shared_ptr<LoopTimer> timer = std::move(due->second);
        timers_.erase(due);
        if (timer->interval_ > 0) {
            // Keep the phase; beats missed while the loop was busy are
            // skipped rather than fired in a burst.
            const std::int64_t interval = timer->interval_;
            std::int64_t next = timer->due_ + interval;
            if (next <= now) next += ((now - next) / interval + 1) * interval;
            timer->due_ = next;
            timer->order_ = nextOrder_++;
            timers_.emplace(Key{timer->due_, timer->order_}, timer);
        } else {
            timer->scheduled_ = false;
        }
        lock.unlock();
        timer->loopTimerFired();
        timer.reset();
        lock.lock();
    }
    // Only the work queued before this point; a nested run takes from the
    // same queue, so the order stays first in, first out.
    for (std::size_t count = mainQueue_.size(); count > 0 && !mainQueue_.empty(); --count) {
        std::function<void()> work = std::move(mainQueue_.front());
        mainQueue_.pop_front();
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
    }
}

void MainLoop::runOnce() {
    if (onMainThread("runOnce")) runPass();
}

void MainLoop::runUntil(std::int64_t deadline) {
    if (!onMainThread("run")) return;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    for (;;) {
        runPass();
        if (DispatchClock::isVirtual()) settle();
        std::unique_lock lock(mutex_);
        if (stopRequested_) {
            stopRequested_ = false;
            return;
        }
        const std::int64_t now = DispatchClock::nowNanoseconds();
        if (now >= deadline) return;
        if (!mainQueue_.empty()) continue;
        const std::int64_t next = timers_.empty() ? kNever : timers_.begin()->first.first;
        const std::uint64_t seen = generation_;
        if (DispatchClock::isVirtual()) {
            // Never sleep on virtual time: jump to the next thing to do.
            if (next <= deadline) {
                DispatchClock::setVirtualNow(next);
            } else if (deadline != kNever) {
                DispatchClock::setVirtualNow(deadline);
            } else {
                // Nothing scheduled and no end: wait for another thread.
                changed_.wait(lock, [&] { return generation_ != seen; });
            }
            continue;
        }
        const std::int64_t wakeAt = next < deadline ? next : deadline;
        if (wakeAt <= now) continue;
        if (wakeAt == kNever) {
            // Nothing scheduled: a time-out of "never" would overflow the clock.
            changed_.wait(lock, [&] { return generation_ != seen; });
        } else {
            changed_.wait_for(lock, std::chrono::nanoseconds(wakeAt - now), [&] { return generation_ != seen; });
        }
    }
}

void MainLoop::stop() {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    signalLocked();
}

void MainLoop::wake() {
    std::lock_guard lock(mutex_);
    signalLocked();
}

void MainLoop::advanceVirtual(std::int64_t nanoseconds) {
    if (!onMainThread("advance")) return;
    if (!DispatchClock::isVirtual()) {
        reportMisuse("advance needs a VirtualClock installed");
        return;
    }
    const std::int64_t target = DispatchClock::nowNanoseconds() + (nanoseconds > 0 ? nanoseconds : 0);
    for (;;) {
        runPass();
        settle();
        const std::optional<std::int64_t> next = earliestDue();
        if (next && *next <= target) {
            DispatchClock::setVirtualNow(*next);
            continue;
        }
        if (DispatchClock::nowNanoseconds() >= target) return;
        DispatchClock::setVirtualNow(target);
    }
}

void MainLoop::settle() {
    if (!onMainThread("settle")) return;
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    for (;;) {
        runPass();
        std::unique_lock lock(mutex_);
        if (!mainQueue_.empty()) continue;
        if (background_ == 0) return;
        const bool idle = changed_.wait_until(lock, limit, [&] { return !mainQueue_.empty() || background_ == 0; });
        if (!idle) {
            reportMisuse("background work still running after %lld s of virtual-clock settling; "
                         "going on without it",
                         static_cast<long long>(kSettleLimit.count()));
            return;
        }
    }
}

void MainLoop::discardPending() {
    std::map<Key, std::shared_ptr<LoopTimer>> timers;
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        timers.swap(timers_);
        work.swap(mainQueue_);
        for (auto& entry : timers) entry.second->scheduled_ = false;
    }
    // Destroyed here, outside the lock: their captures may call back in.
}

}  // namespace dispatch_internal
