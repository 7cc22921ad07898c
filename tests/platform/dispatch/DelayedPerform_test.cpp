/*
 * Runs delayed performs on a VirtualClock, so a request fires only once the test advances time
 * past its delay. Requests are identified by their target together with a selector string, and
 * cancelling matches on both or on the target alone. Each test creates its clock before queuing
 * anything.
 */
#include "platform/dispatch/DelayedPerform.h"
#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Screen {
    std::vector<std::string>* calls;
    void endRefresh() { calls->push_back("endRefresh"); }
};

TEST(DelayedPerform, CancellingByTargetOrBySelectorLeavesTheOthers) {
    VirtualClock clock;
    int first = 0;
    int second = 0;
    std::vector<std::string> ran;
    // The label is captured by value because the block runs long after this call has returned.
    auto request = [&](const void* target, const char* selector, const char* label, double delay) {
        performSelectorAfterDelay(
            target, selector, [&ran, label] { ran.push_back(label); }, delay);
    };
    request(&first, "refresh", "first.refresh", 1.0);
    request(&first, "refresh", "first.refresh again", 2.0);
    request(&first, "hide", "first.hide", 1.0);
    request(&second, "refresh", "second.refresh", 1.0);

    // Drops both pending refreshes of this target, due at 1.0 and 2.0; advancing by 3.0 would
    // expose either if it survived.
    cancelPreviousPerformRequestsWithTarget(&first, "refresh");
    clock.advance(3.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first.hide", "second.refresh"}));

    ran.clear();
    request(&first, "refresh", "first.refresh", 1.0);
    request(&first, "hide", "first.hide", 1.0);
    request(&second, "hide", "second.hide", 1.0);
    cancelPreviousPerformRequestsWithTarget(&first);
    clock.advance(3.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"second.hide"}));
}

TEST(DelayedPerform, ARequestCanCancelAndReArmItsOwnSelector) {
    // The shape of a refresh whose 20-second end is cancelled and re-armed
    // by every new refresh.
    VirtualClock clock;
    const NSTimeInterval start = clock.now();
    int target = 0;
    std::vector<double> endedAt;
    auto refresh = [&] {
        cancelPreviousPerformRequestsWithTarget(&target, "endRefresh");
        performSelectorAfterDelay(
            &target, "endRefresh", [&] { endedAt.push_back(clock.now() - start); }, 20.0);
    };
    refresh();
    // The first end is due at 20 but is cancelled at 15, and its replacement falls due at 15 + 20
    // = 35. The clock stops at 45, past both, so a leftover would give a second entry.
    clock.advance(15.0);
    refresh();
    clock.advance(30.0);
    ASSERT_EQ(endedAt.size(), 1u);
    EXPECT_NEAR(endedAt[0], 35.0, 1e-9);
}

TEST(DelayedPerform, AWeaklyHeldTargetThatIsGoneIsNotCalled) {
    VirtualClock clock;
    std::vector<std::string> calls;
    auto kept = std::make_shared<Screen>(Screen{&calls});
    auto gone = std::make_shared<Screen>(Screen{&calls});
    performSelectorAfterDelay(
        kept, "endRefresh", [](Screen& s) { s.endRefresh(); }, 1.0);
    performSelectorAfterDelay(
        gone, "endRefresh", [](Screen& s) { s.endRefresh(); }, 1.0);
    // Releases the test's only owner; a request that kept the target alive would still call it and
    // make the count 2.
    gone.reset();
    clock.advance(2.0);
    EXPECT_EQ(calls.size(), 1u);

    performSelectorAfterDelay(
        kept, "endRefresh", [](Screen& s) { s.endRefresh(); }, 1.0);
    cancelPreviousPerformRequestsWithTarget(kept);
    clock.advance(2.0);
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
