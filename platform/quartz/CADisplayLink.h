// CADisplayLink: a timer of the main run loop in step with the screen's
// refresh (60 Hz), calling its target every frameInterval refreshes.
//
// Refreshes fall on whole multiples of 1/60 s of the seam's clock
// (DispatchClock), so a test steps frames with the virtual clock. A target
// that runs longer than a refresh misses the refreshes it overlapped; they
// are dropped, not queued. While paused no refresh calls the target; the
// next one after resuming does. The run loop holds the link from
// addToRunLoopForMode until invalidate.
#pragma once

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/NSRunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>

class CADisplayLink final : public dispatch_internal::LoopTimer {
public:
    // The target and its selector in one function, given the link.
    using Target = std::function<void(CADisplayLink&)>;
    static constexpr int kRefreshesPerSecond = 60;

    static std::shared_ptr<CADisplayLink> displayLinkWithTarget(Target target);

    void addToRunLoopForMode(NSRunLoop* runLoop, NSRunLoopMode mode);
    void removeFromRunLoopForMode(NSRunLoop* runLoop, NSRunLoopMode mode);
    // Leaves the run loop for good and lets go of the target.
    void invalidate();

    // Refreshes between calls; values below 1 are taken as 1.
    int frameInterval() const { return frameInterval_; }
    void setFrameInterval(int interval);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);

    // The refresh of the call under way (or the last one), in seconds of the
    // seam's clock; 0 before the first call.
    NSTimeInterval timestamp() const { return timestamp_; }
    // Time between two refreshes of the screen.
    NSTimeInterval duration() const { return 1.0 / kRefreshesPerSecond; }

    struct Token;  // keeps construction to the factory
    CADisplayLink(const Token&, Target target);

protected:
    void loopTimerFired() override;

private:
    bool inRunLoop() const { return inRunLoop_ && valid_; }
    void scheduleNextAfter(std::int64_t now);

    Target target_;
    int frameInterval_ = 1;
    bool paused_ = false;
    bool inRunLoop_ = false;
    bool valid_ = true;
    NSTimeInterval timestamp_ = 0;
};
