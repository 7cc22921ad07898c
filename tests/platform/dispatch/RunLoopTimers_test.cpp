// Timers, performs and dispatch_after on the main run loop, driven by the
// virtual clock (and once by the real one, to see the loop wake up).
#include "platform/dispatch/DelayedPerform.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Names with the virtual time they fired at, relative to the test's start.
class Journal {
public:
    explicit Journal(const VirtualClock& clock) : clock_(clock), start_(clock.now()) {}
    void record(const std::string& name) {
        char at[32];
        std::snprintf(at, sizeof(at), "@%.1f", clock_.now() - start_);
        entries.push_back(name + at);
    }
    std::vector<std::string> entries;

private:
    const VirtualClock& clock_;
    NSTimeInterval start_;
};

// Counts from the moment of the call. The cast drops fractions of a nanosecond: 1.5 becomes
// 1500000000.
dispatch_time_t inSeconds(double seconds) {
    return dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(seconds * NSEC_PER_SEC));
}

TEST(RunLoopTimers, EverySourceFiresInDueOrderThenSchedulingOrder) {
    VirtualClock clock;
    Journal journal(clock);
    // Makes an action for a name. The action owns a copy of the name but refers to the journal,
    // which therefore has to outlive whatever is scheduled.
    auto log = [&journal](std::string name) { return [&journal, name] { journal.record(name); }; };

    enum class Kind { RepeatingTimer, OneShotTimer, Perform, AfterMain, AfterGlobal, MainAsync };
    struct Scheduled {
        Kind kind;
        const char* name;
        double seconds;
    };
    // The order of the rows matters: it is the order of scheduling, which decides between "once"
    // and "afterMain", both due at 2.0. The first two rows also become timers[0] and timers[1]
    // below.
    const Scheduled table[] = {
        {Kind::RepeatingTimer, "tick", 1.0}, {Kind::OneShotTimer, "once", 2.0},       {Kind::Perform, "perform", 0.5},
        {Kind::AfterMain, "afterMain", 2.0}, {Kind::AfterGlobal, "afterGlobal", 1.5}, {Kind::MainAsync, "async", 0.0},
        {Kind::Perform, "zero", 0.0},
    };
    std::vector<std::shared_ptr<NSTimer>> timers;
    int target = 0;
    for (const Scheduled& entry : table) {
        switch (entry.kind) {
        case Kind::RepeatingTimer:
        case Kind::OneShotTimer:
            timers.push_back(NSTimer::scheduledTimerWithTimeInterval(entry.seconds, log(entry.name),
                                                                     entry.kind == Kind::RepeatingTimer));
            break;
        case Kind::Perform: performSelectorAfterDelay(&target, entry.name, log(entry.name), entry.seconds); break;
        case Kind::AfterMain:
            dispatch_after(inSeconds(entry.seconds), dispatch_get_main_queue(), log(entry.name));
            break;
        case Kind::AfterGlobal:
            // Fires on a pool thread, reports back through the main queue.
            dispatch_after(inSeconds(entry.seconds), dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [back = log(entry.name)] { dispatch_async(dispatch_get_main_queue(), back); });
            break;
        case Kind::MainAsync: dispatch_async(dispatch_get_main_queue(), log(entry.name)); break;
        }
    }

    // Three seconds take in the beat that falls exactly on 3.0. At 0.0 the perform "zero" comes
    // before "async" although its row is later: a due perform goes ahead of the main queue's
    // blocks.
    clock.advance(3.0);

    // At 2.0 the repeating timer comes last: it was rescheduled at 1.0,
    // after the others were scheduled.
    const std::vector<std::string> expected = {
        "zero@0.0", "async@0.0",     "perform@0.5", "tick@1.0", "afterGlobal@1.5",
        "once@2.0", "afterMain@2.0", "tick@2.0",    "tick@3.0",
    };
    EXPECT_EQ(journal.entries, expected);
    EXPECT_TRUE(timers[0]->isValid());
    EXPECT_FALSE(timers[1]->isValid()) << "a one-shot timer ends with its firing";
    // The beat at 3.0 has already fired, so the next one is due at 4.0, one second from now.
    EXPECT_NEAR(timers[0]->fireDate() - clock.now(), 1.0, 1e-9);
}

TEST(RunLoopTimers, ARepeatingTimerKeepsItsPhaseAndSkipsMissedBeats) {
    VirtualClock clock;
    const NSTimeInterval start = clock.now();
    std::vector<double> firedAt;
    auto timer = NSTimer::timerWithTimeInterval(
        1.0, [&] { firedAt.push_back(clock.now() - start); }, true);
    clock.advance(3.5);  // the timer is not on the loop yet: its beats at 1, 2, 3 are missed
    NSRunLoop::mainRunLoop()->addTimerForMode(timer, NSDefaultRunLoopMode);
    // Moves no time, but lets the loop fire what is already due. The timer was due at 1.0 and
    // fires now, at 3.5, once for all three missed beats. The next advance ends at 4.5 and so
    // meets only the beat at 4.0.
    clock.advance(0);
    clock.advance(1.0);

    // One late firing, then back on the whole seconds of its creation.
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(firedAt[0], 3.5, 1e-9);
    EXPECT_NEAR(firedAt[1], 4.0, 1e-9);
    timer->invalidate();
}

TEST(RunLoopTimers, InvalidatingDuringAFiringStopsTheTimerAndItsNeighbours) {
    VirtualClock clock;
    int ticks = 0;
    int neighbourFirings = 0;
    // Declared ahead of the first timer, whose action captures it by reference, and filled in only
    // afterwards. The first timer has to be scheduled earlier to fire earlier at the same due
    // time.
    std::shared_ptr<NSTimer> neighbour;
    // Both due at 1.0; the first invalidates the second before its turn.
    auto first = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(1.0, true, [&](NSTimer& self) {
        // Ends the timer from within its own third firing, at 3.0, so the remaining seven seconds
        // add no ticks. The neighbour is invalidated again on the second and third tick, so
        // repeating the call has to be harmless.
        if (++ticks == 3) self.invalidate();
        if (neighbour) neighbour->invalidate();
    });
    neighbour = NSTimer::scheduledTimerWithTimeInterval(
        1.0, [&] { ++neighbourFirings; }, true);

    clock.advance(10.0);

    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(neighbourFirings, 0);
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(neighbour->isValid());
}

TEST(RunLoopTimers, FireAndInvalidateFollowTheTimersLifecycle) {
    VirtualClock clock;
    auto owner = std::make_shared<int>(0);
    // Watches the action without keeping it alive: the action holds a copy of owner, so the
    // pointer expires exactly when the action is destroyed.
    std::weak_ptr<int> watched = owner;
    int repeatingTicks = 0;
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(
        2.0, [&repeatingTicks, owner] { ++repeatingTicks; }, true);
    owner.reset();  // only the timer's action holds it now
    const NSTimeInterval due = repeating->fireDate();

    // Fires by hand at time 0. The scheduled beat at 2.0 stays where it was, so the due date is
    // compared exactly, with no tolerance.
    repeating->fire();
    EXPECT_EQ(repeatingTicks, 1);
    EXPECT_EQ(repeating->fireDate(), due) << "fire() does not move a repeating timer's schedule";
    EXPECT_EQ(repeating->timeInterval(), 2.0);

    int oneShotTicks = 0;
    auto oneShot = NSTimer::scheduledTimerWithTimeInterval(
        5.0, [&] { ++oneShotTicks; }, false);
    // Firing by hand uses up a one-shot timer. The advance below passes its original due time of
    // 5.0 and must not fire it a second time.
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_EQ(oneShot->timeInterval(), 0.0);

    repeating->invalidate();
    EXPECT_TRUE(watched.expired()) << "invalidate lets go of the action";
    // An invalidated timer ignores fire() as well as the passing of its due times, so the count
    // stays at the 1 from the first call.
    repeating->fire();
    clock.advance(10.0);
    EXPECT_EQ(repeatingTicks, 1);
    EXPECT_EQ(oneShotTicks, 1);
}

TEST(RunLoopTimers, RunUntilDateAndStopEndTheRun) {
    VirtualClock clock;
    const NSTimeInterval start = clock.now();
    int ticks = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, [&] { ++ticks; }, true);

    // Under the virtual clock the run itself moves time forward. It fires the beats at 1 to 4 and
    // then goes on to the bound at 4.5, not just to the last beat.
    NSRunLoop::mainRunLoop()->runUntilDate(start + 4.5);
    EXPECT_EQ(ticks, 4);
    EXPECT_NEAR(clock.now() - start, 4.5, 1e-9);

    // stop() from inside the run ends run() at once.
    auto stopper = NSTimer::scheduledTimerWithTimeInterval(
        2.0, [] { NSRunLoop::mainRunLoop()->stop(); }, false);
    NSRunLoop::mainRunLoop()->run();
    EXPECT_NEAR(clock.now() - start, 6.5, 1e-9);
    EXPECT_EQ(ticks, 6);
    timer->invalidate();
}

TEST(RunLoopTimers, RealClockRunSleepsUntilTheNextTimerOrAWakeUp) {
    // This test has to wait in real time, so no VirtualClock may still be in force from elsewhere.
    ASSERT_FALSE(DispatchClock::isVirtual());
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    // The stop below goes to the main loop, so the loop being run here has to be that same one.
    ASSERT_EQ(loop, NSRunLoop::mainRunLoop());
    bool fired = false;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        0.01,
        [&] {
            fired = true;
            // Work from another thread wakes the sleeping loop, which then stops.
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0),
                           [] { dispatch_async(dispatch_get_main_queue(), [] { NSRunLoop::mainRunLoop()->stop(); }); });
        },
        false);
    // Only a limit for the failing case: the timer is due after 10 milliseconds and the stop
    // follows through two queues. Reaching the bound means that the wake-up was lost.
    const NSTimeInterval bound = DispatchClock::now() + 10.0;
    loop->runUntilDate(bound);
    EXPECT_TRUE(fired);
    EXPECT_LT(DispatchClock::now(), bound) << "the run ended by stop(), not by its bound";
}

}  // namespace
