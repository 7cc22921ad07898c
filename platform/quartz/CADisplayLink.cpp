/*
 * Keeps a link armed in the main loop for one refresh at a time: each firing calls the target,
 * then arms the next refresh. Adding the link, resuming it or changing its interval goes through
 * the same scheduling step, while pausing, removing and invalidating take it off the loop. The
 * flags for paused, in the loop and valid are checked before arming, so a target may change them
 * during its own call.
 */
#include "platform/quartz/CADisplayLink.h"

#include "platform/dispatch/DispatchClock.h"

using dispatch_internal::MainLoop;

struct CADisplayLink::Token {};

namespace {

constexpr std::int64_t kSecond = 1000000000;

// Refresh k of the screen, exactly: k / 60 s, rounded to the nanosecond.
std::int64_t refreshTime(std::int64_t k) {
    // Whole seconds are split off so that the product with kSecond stays small. Adding half the
    // divisor rounds to nearest: k = 61 gives 1 s plus 1000000030 / 60, or 1016666667 ns.
    return k / CADisplayLink::kRefreshesPerSecond * kSecond +
           (k % CADisplayLink::kRefreshesPerSecond * kSecond + CADisplayLink::kRefreshesPerSecond / 2) /
               CADisplayLink::kRefreshesPerSecond;
}

// The first refresh strictly after the time.
std::int64_t refreshIndexAfter(std::int64_t nanoseconds) {
    // The estimate rounds down, so it is never past the wanted refresh and the loop only steps
    // forward. At exactly 16666667 ns it is 1, whose time is not later, so the answer is 2.
    std::int64_t k = nanoseconds / kSecond * CADisplayLink::kRefreshesPerSecond +
                     nanoseconds % kSecond * CADisplayLink::kRefreshesPerSecond / kSecond;
    while (refreshTime(k) <= nanoseconds) ++k;
    return k;
}

}  // namespace

std::shared_ptr<CADisplayLink> CADisplayLink::displayLinkWithTarget(Target target) {
    return std::make_shared<CADisplayLink>(Token{}, std::move(target));
}

CADisplayLink::CADisplayLink(const Token&, Target target) : target_(std::move(target)) {}

void CADisplayLink::scheduleNextAfter(std::int64_t now) {
    // The next refresh on the link's cadence: every frameInterval-th refresh.
    std::int64_t k = refreshIndexAfter(now);
    // Refreshes are counted from the clock's zero, not from when the link was added, so links of
    // equal interval share refreshes. With interval 3, k = 7 has phase 1 and moves to 9.
    const std::int64_t phase = k % frameInterval_;
    if (phase != 0) k += frameInterval_ - phase;
    MainLoop::shared().reschedule(shared_from_this(), refreshTime(k), 0);
}

void CADisplayLink::addToRunLoopForMode(NSRunLoop* runLoop, NSRunLoopMode) {
    if (!runLoop || !valid_ || inRunLoop_) return;
    inRunLoop_ = true;
    if (!paused_) scheduleNextAfter(DispatchClock::nowNanoseconds());
}

void CADisplayLink::removeFromRunLoopForMode(NSRunLoop*, NSRunLoopMode) {
    inRunLoop_ = false;
    MainLoop::shared().unschedule(*this);
}

void CADisplayLink::invalidate() {
    if (!valid_) return;
    valid_ = false;
    inRunLoop_ = false;
    MainLoop::shared().unschedule(*this);
    // The target is destroyed only on return, when the link is already invalid and target_ is
    // empty, in case its destruction calls back here.
    Target released = std::move(target_);
    target_ = nullptr;
}

void CADisplayLink::setFrameInterval(int interval) {
    frameInterval_ = interval < 1 ? 1 : interval;
    if (inRunLoop() && !paused_) scheduleNextAfter(DispatchClock::nowNanoseconds());
}

void CADisplayLink::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    // Outside the loop only the flag is kept; addToRunLoopForMode reads it later.
    if (!inRunLoop()) return;
    if (paused) MainLoop::shared().unschedule(*this);
    else scheduleNextAfter(DispatchClock::nowNanoseconds());
}

void CADisplayLink::loopTimerFired() {
    if (!inRunLoop() || paused_) return;
    // The timestamp is the refresh that was due, even when the loop fires late.
    const std::int64_t due = MainLoop::shared().dueOf(*this);
    timestamp_ = DispatchClock::toSeconds(due > 0 ? due : DispatchClock::nowNanoseconds());
    auto self = shared_from_this();  // the target may invalidate the link
    // Calling a copy keeps the function alive if the target invalidates the link and so clears
    // target_.
    if (Target target = target_) target(*this);
    // The next refresh after the call: refreshes it overlapped are dropped.
    if (inRunLoop() && !paused_) scheduleNextAfter(DispatchClock::nowNanoseconds());
}
