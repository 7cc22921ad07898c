// A trackable's statuses and its handlers: what each frame's finding or
// missing reports, registration answered at once, and handlers that
// change the list while they are called.
#include "platform/ar/Trackable.h"
#include "tests/platform/ar/ArTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ar_test::RecordingHandler;
using ar_test::Report;

// With extendedAllowed false, startExtendedTracking refuses; the other arguments are the same for
// every test.
ar::Trackable makeTrackable(bool extendedAllowed = true) {
    return ar::Trackable(7, "poster", 0.2f, 0.75f, extendedAllowed, nullptr);
}

// Only z is set, so a test can tell by it which frame's pose was kept.
ar::Pose poseAt(float z) {
    ar::Pose pose;
    pose.position = {0, 0, z};
    return pose;
}

// 'f' found in the frame, 'm' missed, 'x' lost by the tracker (stopped).
void play(ar::Trackable& trackable, const std::string& frames) {
    // z grows with finds only and starts again at 1 on every call: "fmf" hands over z 1, then 2. A
    // letter other than the three does nothing.
    float z = 1;
    for (char frame : frames) {
        if (frame == 'f') trackable.foundInFrame(poseAt(z++), {});
        if (frame == 'm') trackable.missedInFrame();
        if (frame == 'x') trackable.lose();
    }
}

// One row: the frames to play and the old and new status of each change expected from them. In the
// reports 0 is NotFound, 2 Detected, 3 Tracked and 4 ExtendedTracked, as the rows' last statuses
// show.
struct StatusCase {
    const char* frames;
    bool extended;
    std::vector<Report> reports;  // after the registration's answer
    ar::TrackingStatus last;
};

class TrackableStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(TrackableStatusTest, ReportsEachChangeOnce) {
    const StatusCase& c = GetParam();
    ar::Trackable trackable = makeTrackable();
    // Switched on before the handler is registered; the answer {0, 0} below also shows that
    // switching on doesn't change the status by itself.
    if (c.extended) {
        ASSERT_TRUE(trackable.startExtendedTracking());
    }
    RecordingHandler handler;
    trackable.registerHandler(&handler);
    ASSERT_EQ(handler.reports, (std::vector<Report>{{0, 0}}));
    // Without this the registration's {0, 0} would stand in front of every row's expected changes.
    handler.reports.clear();
    play(trackable, c.frames);
    EXPECT_EQ(handler.reports, c.reports);
    EXPECT_EQ(trackable.status(), c.last);
}

// A first find gives Detected and a second Tracked; a third changes nothing, so "fff" has two
// reports for three frames. A miss drops the target to NotFound at once, unless extended tracking
// holds it: then "ffmm" goes from 3 to 4 on the first miss and stays silent on the second. From 4,
// a find leads back to 3 and lose() leads to 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, TrackableStatusTest,
    testing::Values(StatusCase{"mmm", false, {}, ar::TrackingStatus::NotFound},
                    StatusCase{"f", false, {{0, 2}}, ar::TrackingStatus::Detected},
                    StatusCase{"fff", false, {{0, 2}, {2, 3}}, ar::TrackingStatus::Tracked},
                    StatusCase{"ffm", false, {{0, 2}, {2, 3}, {3, 0}}, ar::TrackingStatus::NotFound},
                    StatusCase{"fm", false, {{0, 2}, {2, 0}}, ar::TrackingStatus::NotFound},
                    StatusCase{"fmf", false, {{0, 2}, {2, 0}, {0, 2}}, ar::TrackingStatus::Detected},
                    StatusCase{"ffmm", true, {{0, 2}, {2, 3}, {3, 4}}, ar::TrackingStatus::ExtendedTracked},
                    StatusCase{"ffmf", true, {{0, 2}, {2, 3}, {3, 4}, {4, 3}}, ar::TrackingStatus::Tracked},
                    StatusCase{"ffmx", true, {{0, 2}, {2, 3}, {3, 4}, {4, 0}}, ar::TrackingStatus::NotFound},
                    StatusCase{"mmx", true, {}, ar::TrackingStatus::NotFound}));

TEST(TrackableTest, RegistrationIsAnsweredWithTheCurrentStatus) {
    ar::Trackable trackable = makeTrackable();
    // Played with nobody listening: the later answer is one step from 0 to the current 3, not the
    // two changes that were missed.
    play(trackable, "ff");
    RecordingHandler late;
    trackable.registerHandler(&late);
    EXPECT_EQ(late.reports, (std::vector<Report>{{0, 3}}));
    // A second registration keeps one entry and answers again.
    trackable.registerHandler(&late);
    EXPECT_EQ(trackable.handlerCount(), 1u);
    // With two entries for the same handler, this miss would be reported twice.
    play(trackable, "m");
    EXPECT_EQ(late.reports, (std::vector<Report>{{0, 3}, {0, 3}, {3, 0}}));
    // A null handler is ignored and leaves the list as it was.
    trackable.registerHandler(nullptr);
    EXPECT_EQ(trackable.handlerCount(), 1u);
}

TEST(TrackableTest, KeepsThePoseOfTheLatestFrameItWasFoundIn) {
    ar::Trackable trackable = makeTrackable();
    std::array<ar::Point2, 4> corners{};
    corners[2] = {30, 40};
    trackable.foundInFrame(poseAt(2.5f), corners);
    EXPECT_FLOAT_EQ(trackable.pose().position.z, 2.5f);
    EXPECT_DOUBLE_EQ(trackable.frameCorners()[2].y, 40);
    trackable.foundInFrame(poseAt(3.5f), {});
    EXPECT_FLOAT_EQ(trackable.pose().position.z, 3.5f);
}

TEST(TrackableTest, UnregisteredHandlersHearNothingMore) {
    ar::Trackable trackable = makeTrackable();
    RecordingHandler first, second;
    trackable.registerHandler(&first);
    trackable.registerHandler(&second);
    EXPECT_TRUE(trackable.unregisterHandler(&first));
    EXPECT_FALSE(trackable.unregisterHandler(&first));
    // first keeps its one report from registering, while second hears the change to Detected as
    // well.
    play(trackable, "f");
    EXPECT_EQ(first.reports.size(), 1u);
    EXPECT_EQ(second.reports, (std::vector<Report>{{0, 0}, {0, 2}}));
}

TEST(TrackableTest, AHandlerMayChangeTheListWhileCalled) {
    ar::Trackable trackable = makeTrackable();
    RecordingHandler removesItself, removed, added, survivor;
    trackable.registerHandler(&removesItself);
    trackable.registerHandler(&removed);
    trackable.registerHandler(&survivor);
    // Set after the registrations, since registerHandler reports at once and that answer must not
    // run this yet. It runs during the first change instead, while the trackable is going through
    // its handlers: the list loses the entry being called and one still waiting, and gains a new
    // one.
    removesItself.onReport = [&] {
        trackable.unregisterHandler(&removesItself);
        trackable.unregisterHandler(&removed);
        trackable.registerHandler(&added);
    };
    play(trackable, "f");
    EXPECT_EQ(removesItself.reports, (std::vector<Report>{{0, 0}, {0, 2}}));
    EXPECT_EQ(removed.reports, (std::vector<Report>{{0, 0}}));  // removed before its turn
    EXPECT_EQ(survivor.reports, (std::vector<Report>{{0, 0}, {0, 2}}));
    // Registered during the report: answered at once with the new status, not called again by it.
    EXPECT_EQ(added.reports, (std::vector<Report>{{0, 2}}));
    // survivor and added are left.
    EXPECT_EQ(trackable.handlerCount(), 2u);
}

TEST(TrackableTest, ExtendedTrackingIsRefusedWhereTheDataSetForbidsIt) {
    ar::Trackable refusing = makeTrackable(false);
    EXPECT_FALSE(refusing.startExtendedTracking());
    EXPECT_FALSE(refusing.extendedTrackingOn());
    // With extended tracking on, this miss would end in ExtendedTracked; refused, it ends in
    // NotFound.
    play(refusing, "fm");
    EXPECT_EQ(refusing.status(), ar::TrackingStatus::NotFound);
    // Stopping succeeds even though it was never on.
    EXPECT_TRUE(refusing.stopExtendedTracking());
}

TEST(TrackableTest, StoppingExtendedTrackingLosesATargetHeldOutOfView) {
    ar::Trackable trackable = makeTrackable();
    ASSERT_TRUE(trackable.startExtendedTracking());
    // The miss follows a single find, so the target is held straight from Detected, without having
    // been Tracked.
    play(trackable, "fm");
    ASSERT_EQ(trackable.status(), ar::TrackingStatus::ExtendedTracked);
    RecordingHandler handler;
    // The handler comes in while the target is held, so it is told {0, 4} first and then the loss.
    trackable.registerHandler(&handler);
    EXPECT_TRUE(trackable.stopExtendedTracking());
    EXPECT_EQ(trackable.status(), ar::TrackingStatus::NotFound);
    EXPECT_EQ(handler.reports, (std::vector<Report>{{0, 4}, {4, 0}}));
    // A target in view stays tracked when extended tracking stops.
    ASSERT_TRUE(trackable.startExtendedTracking());
    play(trackable, "ff");
    EXPECT_TRUE(trackable.stopExtendedTracking());
    EXPECT_EQ(trackable.status(), ar::TrackingStatus::Tracked);
}

TEST(TrackableTest, FoundStatusesAreTwoToFour) {
    // The range takes in the neighbours of both limits, 1 and 5, and negative values too.
    for (int32_t status = -2; status <= 6; ++status)
        EXPECT_EQ(ar::isFoundStatus(status), status >= 2 && status <= 4) << status;
}

}
