// UIView's animations on the clock seam: the changes apply at once, the
// completion comes when the animation would have ended (see UIView.h).
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/UIView.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool animationsEnabled = true;
// The number of RunningToken objects alive; only their constructor and destructor change it.
std::size_t running = 0;

struct BlockAnimation {
    double duration = 0.2;  // the device's default for begin/commit
    double delay = 0;
    float repeatCount = 0;
    std::function<void()> didStop;
};
// A stack, because begin/commit pairs may nest: begin pushes an entry, the setters change the last
// one and commit pops it.
std::vector<BlockAnimation> openAnimations;

// Counts an animation while its completion is pending; a completion the run
// loop drops unrun (a test's clock ending) stops counting with it.
struct RunningToken {
    RunningToken() { ++running; }
    ~RunningToken() { --running; }
    RunningToken(const RunningToken&) = delete;
    RunningToken& operator=(const RunningToken&) = delete;
};

// Runs done after seconds on the clock seam, or on the next turn of the
// main run loop when nothing animates.
void finishLater(bool animated, double seconds, std::function<void()> done) {
    // Made here rather than in the callback, so the count has risen before finishLater returns. It
    // sits in a shared_ptr because std::function needs a copyable callable and the token can't be
    // copied; copies of finish share one count.
    auto token = std::make_shared<RunningToken>();
    auto finish = [token, done = std::move(done)]() mutable {
        // Gives up this copy's share before done runs, so that done no longer sees its own
        // animation counted once no other copy holds the token.
        token.reset();
        if (done) done();
    };
    // Without animation the delay is dropped too: a duration of 0 with a delay of 0.5 ends on the
    // next turn of the main queue, not after half a second.
    if (animated && seconds > 0) NSTimer::scheduledTimerWithTimeInterval(seconds, finish, false);
    else dispatch_async(dispatch_get_main_queue(), finish);
}

}  // namespace

void UIView::animateWithDurationAnimations(double duration, Animations animations) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, std::move(animations), {});
}

void UIView::animateWithDurationAnimationsCompletion(double duration, Animations animations, Completion completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned long options,
                                                                 Animations animations, Completion completion) {
    // Runs before the flag is read, so a block that calls setAnimationsEnabled decides how its own
    // animation ends.
    if (animations) animations();
    bool animated = animationsEnabled && duration > 0;
    // A repeating animation never ends, so its completion never runs.
    if (animated && (options & UIViewAnimationOptionRepeat)) return;
    // Negative values count as 0: a duration of 0.3 ends after 0.3 seconds with a delay of -1, and
    // after 0.4 with a delay of 0.1.
    double delaySeconds = delay > 0 ? delay : 0;
    finishLater(animated, delaySeconds + (duration > 0 ? duration : 0), [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

// Damping and velocity have no effect: the completion comes after delay + duration, as for a plain
// animation.
void UIView::animateWithDurationDelayUsingSpringWithDampingInitialSpringVelocityOptionsAnimationsCompletion(
    double duration, double delay, double, double, unsigned long options, Animations animations,
    Completion completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, delay, options, std::move(animations),
                                                        std::move(completion));
}

void UIView::transitionWithViewDurationOptionsAnimationsCompletion(const std::shared_ptr<UIView>&, double duration,
                                                                   unsigned long options, Animations animations,
                                                                   Completion completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, options, std::move(animations),
                                                        std::move(completion));
}

void UIView::performWithoutAnimation(const Animations& animations) {
    // Saved rather than taken to be true, so nested calls restore the outer setting. A change the
    // block itself makes to the flag is undone on return.
    bool was = animationsEnabled;
    animationsEnabled = false;
    if (animations) animations();
    animationsEnabled = was;
}

void UIView::beginAnimationsContext(const std::string&) { openAnimations.emplace_back(); }

void UIView::commitAnimations() {
    if (openAnimations.empty()) {
        std::fprintf(stderr, "UIView: commitAnimations without beginAnimations\n");
        return;
    }
    BlockAnimation a = std::move(openAnimations.back());
    openAnimations.pop_back();
    // The flag counts as it stands at commit, not at begin. An entry left at its defaults ends
    // after 0.2 seconds.
    bool animated = animationsEnabled && a.duration > 0;
    finishLater(animated, (a.delay > 0 ? a.delay : 0) + (a.duration > 0 ? a.duration : 0), std::move(a.didStop));
}

// Outside a begin/commit pair there is no entry to change, so the call does nothing.
void UIView::setAnimationDuration(double duration) {
    if (!openAnimations.empty()) openAnimations.back().duration = duration;
}

void UIView::setAnimationDelay(double delay) {
    if (!openAnimations.empty()) openAnimations.back().delay = delay;
}

void UIView::setAnimationCurve(UIViewAnimationCurve) {}

void UIView::setAnimationRepeatCount(float count) {
    if (!openAnimations.empty()) openAnimations.back().repeatCount = count;
}

void UIView::setAnimationDidStopBlock(std::function<void()> didStop) {
    if (!openAnimations.empty()) openAnimations.back().didStop = std::move(didStop);
}

void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }

bool UIView::areAnimationsEnabled() { return animationsEnabled; }

// A repeating animation is not in this count while animations are on, since it returns before a
// token is made.
std::size_t UIView::runningAnimationCount() { return running; }
