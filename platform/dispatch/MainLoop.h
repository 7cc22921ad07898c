// The main run loop's machinery, shared by NSRunLoop, NSTimer, delayed
// performs and the main dispatch queue.
//
// Its sources are one list of timers ordered by due time, then by the order
// they were scheduled in, and the main queue, a FIFO of work. Any thread may
// add to either; only the main thread runs them. A pass fires the timers that
// were due when it began, then the work that was queued when it began, so a
// source that keeps re-adding itself cannot starve the others.
//
// With the real clock the loop sleeps on a condition variable until the next
// due time or a wake-up. With the virtual clock it never sleeps on time: it
// steps the clock from one due time to the next, and after each step lets the
// background queues finish what that step started ("settling"), so a test
// sees the same order of events on every run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace dispatch_internal {

// Due time of "never" and the end of a run without end.
inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// One entry of the timer list: an NSTimer, a delayed perform, a
// dispatch_after or a dispatch timer source. The list holds its entries
// strongly while they are scheduled, as the device's run loop retained them.
class LoopTimer : public std::enable_shared_from_this<LoopTimer> {
public:
    virtual ~LoopTimer() = default;
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

protected:
    // interval 0 fires once; a positive one repeats in phase with due.
    explicit LoopTimer(std::int64_t due = 0, std::int64_t interval = 0) : due_(due), interval_(interval) {}
    // Runs on the main thread when the entry comes due. A repeating entry is
    // already rescheduled, so unscheduling it from here stops it.
    virtual void loopTimerFired() = 0;

private:
    friend class MainLoop;
    // Guarded by the main loop's lock.
    std::int64_t due_;
    std::int64_t interval_;
    std::uint64_t order_ = 0;
    bool scheduled_ = false;
};

class MainLoop {
public:
    static MainLoop& shared();

    // Timers; any thread.
    // Adds the entry at its current due time; nothing when already in.
    void schedule(const std::shared_ptr<LoopTimer>& timer);
    // (Re)adds the entry with a new due time and interval.
    void reschedule(const std::shared_ptr<LoopTimer>& timer, std::int64_t due, std::int64_t interval);
    void unschedule(LoopTimer& timer);
    bool isScheduled(const LoopTimer& timer) const;
    std::int64_t dueOf(const LoopTimer& timer) const;

    // The main queue; any thread.
    void enqueue(std::function<void()> work);

    // Work started on a background queue and finished there; settling waits
    // until every begun piece has ended.
    void backgroundWorkBegan();
    void backgroundWorkEnded();

    // Running; main thread only.
    // Fires what is due now and runs the queued work, without waiting.
    void runOnce();
    // Runs until the seam's clock reaches deadline (kNever: until stopped).
    void runUntil(std::int64_t deadline);
    // Makes the innermost run return; any thread.
    void stop();
    // Makes a sleeping run look at its sources again; any thread.
    void wake();

    // Virtual clock; main thread only.
    // Steps the clock through every due time up to now + nanoseconds.
    void advanceVirtual(std::int64_t nanoseconds);
    // Runs the main queue until it and the background queues are idle.
    void settle();
    // Drops every scheduled timer and every queued piece of main-queue work.
    void discardPending();

private:
    using Key = std::pair<std::int64_t, std::uint64_t>;

    MainLoop() = default;
    bool onMainThread(const char* operation) const;
    void insertLocked(const std::shared_ptr<LoopTimer>& timer);
    void signalLocked();
    std::optional<std::int64_t> earliestDue() const;
    void runPass();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Key, std::shared_ptr<LoopTimer>> timers_;
    std::deque<std::function<void()>> mainQueue_;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t generation_ = 0;  // bumped by every change a sleeper must see
    std::int64_t background_ = 0;
    bool stopRequested_ = false;
};

}  // namespace dispatch_internal
