/*
 * Runs an action once after a delay unless it is cancelled first. Each request sits in a table
 * keyed by target and is also scheduled as a timer on the main loop; whichever of firing and
 * cancelling removes it from the table first decides whether it runs. The table's mutex covers
 * only the table, and is released before an action runs or the loop is called.
 */
#include "platform/dispatch/DelayedPerform.h"

#include "platform/dispatch/MainLoop.h"

#include <map>
#include <mutex>
#include <vector>

using dispatch_internal::LoopTimer;
using dispatch_internal::MainLoop;

namespace {

class DelayedPerform;

// Requests not yet run, by target. A request runs only if it is still here
// when it comes due, so a cancel from any thread wins over a firing.
struct PendingRequests {
    std::mutex mutex;
    std::multimap<const void*, std::shared_ptr<DelayedPerform>> byTarget;
};

PendingRequests& pending() {
    static PendingRequests* requests = new PendingRequests;  // outlives static destructors
    return *requests;
}

class DelayedPerform final : public LoopTimer {
public:
    DelayedPerform(std::int64_t due, const void* target, std::string selector, std::function<void()> action)
        : LoopTimer(due), target_(target), selector_(std::move(selector)), action_(std::move(action)) {}

    const std::string& selector() const { return selector_; }

protected:
    void loopTimerFired() override {
        std::shared_ptr<DelayedPerform> self;  // released outside the lock
        {
            std::lock_guard lock(pending().mutex);
            auto [first, last] = pending().byTarget.equal_range(target_);
            for (auto it = first; it != last; ++it) {
                // One target can have several requests, even with the same selector, so the entry
                // is recognised by its address.
                if (it->second.get() != this) continue;
                self = std::move(it->second);
                pending().byTarget.erase(it);
                break;
            }
        }
        // No self means a cancel took the entry first. The mutex is free here, so the action may
        // itself schedule or cancel performs, which lock it again.
        if (self && action_) action_();
    }

private:
    const void* const target_;
    const std::string selector_;
    const std::function<void()> action_;
};

void cancelMatching(const void* target, const std::string_view* selector) {
    // Holds the removed requests until the lock is released, so they are unscheduled and destroyed
    // outside it.
    std::vector<std::shared_ptr<DelayedPerform>> cancelled;
    {
        std::lock_guard lock(pending().mutex);
        auto [first, last] = pending().byTarget.equal_range(target);
        for (auto it = first; it != last;) {
            if (selector == nullptr || it->second->selector() == *selector) {
                cancelled.push_back(std::move(it->second));
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = pending().byTarget.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& request : cancelled) MainLoop::shared().unschedule(*request);
}

}  // namespace

void performSelectorAfterDelay(const void* target, std::string selector, std::function<void()> action,
                               NSTimeInterval delay) {
    // Zero, negative and NaN delays all fail the test and are due at once; 0.5 gives 500,000,000
    // ns.
    const std::int64_t wait = delay > 0 ? DispatchClock::toNanoseconds(delay) : 0;
    auto request = std::make_shared<DelayedPerform>(DispatchClock::nowNanoseconds() + wait, target, std::move(selector),
                                                    std::move(action));
    {
        std::lock_guard lock(pending().mutex);
        // Must come before scheduling: a timer that fired without its entry in the table would
        // take itself for cancelled and drop the action.
        pending().byTarget.emplace(target, request);
    }
    MainLoop::shared().schedule(request);
}

void cancelPreviousPerformRequestsWithTarget(const void* target) { cancelMatching(target, nullptr); }

void cancelPreviousPerformRequestsWithTarget(const void* target, std::string_view selector) {
    cancelMatching(target, &selector);
}
