// The session as the scene's main AR behaviour drives it: init errors,
// started and pause callbacks answered at once, frames taken once per
// update and tracked, and the tracker's and data sets' switches reaching
// the trackables' handlers.
#include "platform/ar/ArLog.h"
#include "platform/ar/Session.h"
#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVCaptureDevice.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using ar_test::RecordingHandler;
using ar_test::Report;

// The order of the members matters. The folder must exist before the data set is written into it,
// and the sequence before the session is given the camera made from it. The log sink points into
// this fixture and is taken out again in TearDown.
class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        ar::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        ar::setLogSink({});
        // The authorisation belongs to the class and not to this fixture, so a denial set by one
        // test would reach the next without this.
        AVCaptureDevice::resetAuthorization();
    }
    // The start that works: everything at its default and the one good data set. Tests take a copy
    // and spoil the part they are about.
    ar::StartOptions options() const {
        ar::StartOptions start;
        start.dataSets = {dataSet_};
        return start;
    }

    TemporaryFolder folder_{"velora-ar"};
    std::string dataSet_ = ar_test::writeSeedDataSet(folder_.path(), "targets.dataset", {ar::kBuiltInTargetSeed});
    ar::PerspectiveSequence sequence_{ar::makeTargetPicture(), ar_test::shortSequence()};
    ar::Session session_{ar_test::sequenceCamera(sequence_)};
    std::vector<std::string> log_;
};

// Follows the callbacks over two starts. One is registered before the first start and one after
// it, and only the second is still registered when the session starts again.
TEST_F(SessionTest, StartsAndTellsTheStartedCallbacksOnceEach) {
    int early = 0, late = 0;
    const ar::CallbackId earlyId = session_.registerStartedCallback([&] { ++early; });
    EXPECT_FALSE(session_.isStarted());
    EXPECT_EQ(early, 0);
    ASSERT_TRUE(session_.initialize(options()));
    EXPECT_EQ(early, 1);
    EXPECT_TRUE(session_.isStarted());
    EXPECT_TRUE(session_.cameraDevice().isStarted());
    EXPECT_TRUE(session_.objectTracker().isActive());
    ASSERT_EQ(session_.objectTracker().activeDataSets().size(), 1u);
    EXPECT_EQ(session_.objectTracker().activeDataSets()[0]->path(), dataSet_);
    session_.registerStartedCallback([&] { ++late; });
    EXPECT_EQ(late, 1);  // answered at once
    // A started session refuses a second start and does not call its callbacks again.
    EXPECT_FALSE(session_.initialize(options()));
    EXPECT_EQ(early, 1);

    // An id is good for one removal, so the second attempt answers false.
    EXPECT_TRUE(session_.unregisterStartedCallback(earlyId));
    EXPECT_FALSE(session_.unregisterStartedCallback(earlyId));
    session_.deinitialize();
    EXPECT_FALSE(session_.isStarted());
    EXPECT_TRUE(session_.objectTracker().dataSets().empty());
    EXPECT_FALSE(session_.cameraDevice().isInitialized());
    ASSERT_TRUE(session_.initialize(options()));
    EXPECT_EQ(early, 1);
    // Registrations outlive deinitialize: the late callback was answered once at registration and
    // once by this start. The early one was removed and stays at 1.
    EXPECT_EQ(late, 2);
    EXPECT_EQ(session_.initError(), ar::kInitErrorNone);
}

// The code is both the error to expect and the choice of what the test breaks to provoke it.
struct InitErrorCase {
    const char* name;
    int32_t code;
};

class SessionInitErrorTest : public SessionTest, public testing::WithParamInterface<InitErrorCase> {};

// Each error is brought about by its cause and not injected: a camera direction that is not there,
// a denied permission, or data sets of which none loads.
TEST_P(SessionInitErrorTest, ReportsTheErrorToEveryErrorCallbackAndDoesNotStart) {
    const InitErrorCase& c = GetParam();
    ar::StartOptions start = options();
    if (c.code == ar::kInitErrorNoCamera) start.direction = ar::CameraDirection::Front;
    if (c.code == ar::kInitErrorCameraAccessDenied)
        AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    // Two missing files, because the error is due only when no data set at all could be loaded.
    if (c.code == ar::kInitErrorNoDataSet) start.dataSets = {folder_ / "missing.dataset", folder_ / "other.dataset"};
    std::vector<int32_t> early, late;
    bool started = false;
    session_.registerInitErrorCallback([&](int32_t code) { early.push_back(code); });
    session_.registerStartedCallback([&] { started = true; });
    EXPECT_FALSE(session_.initialize(start));
    // Comparing the whole list also proves that the callback was called only once.
    EXPECT_EQ(early, std::vector<int32_t>{c.code});
    EXPECT_EQ(session_.initError(), c.code);
    session_.registerInitErrorCallback([&](int32_t code) { late.push_back(code); });
    EXPECT_EQ(late, std::vector<int32_t>{c.code});  // answered at once
    EXPECT_FALSE(started);
    EXPECT_FALSE(session_.isStarted());
    // A failed start leaves no camera initialised, even when the failure came from the data sets
    // and not from the camera.
    EXPECT_FALSE(session_.cameraDevice().isInitialized());
    EXPECT_FALSE(session_.update());
    EXPECT_STRNE(ar::initErrorText(c.code), "");
    ASSERT_FALSE(log_.empty());
    // The last line is the one to look at, because each data set that does not load is logged on
    // its own as well.
    EXPECT_NE(log_.back().find(ar::initErrorText(c.code)), std::string::npos) << log_.back();
    // Another try needs a deinitialisation first.
    EXPECT_FALSE(session_.initialize(options()));
    session_.deinitialize();
    // The permission has to be restored before the retry, or the denied case would fail again for
    // the same reason.
    AVCaptureDevice::resetAuthorization();
    EXPECT_TRUE(session_.initialize(options()));
}

INSTANTIATE_TEST_SUITE_P(Errors, SessionInitErrorTest,
                         testing::Values(InitErrorCase{"NoFrontCamera", ar::kInitErrorNoCamera},
                                         InitErrorCase{"AccessDenied", ar::kInitErrorCameraAccessDenied},
                                         InitErrorCase{"NoDataSetLoads", ar::kInitErrorNoDataSet}),
                         [](const testing::TestParamInfo<InitErrorCase>& info) { return info.param.name; });

TEST_F(SessionTest, AnErrorFreeSessionNeverCallsTheErrorCallbacks) {
    int calls = 0;
    session_.registerInitErrorCallback([&](int32_t) { ++calls; });
    ASSERT_TRUE(session_.initialize(options()));
    // Registered after a good start, when there is no error to answer with, so it stays silent
    // too.
    session_.registerInitErrorCallback([&](int32_t) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_STREQ(ar::initErrorText(0), "");
    // A code without a sentence gives an empty string, the same answer as for no error.
    EXPECT_STREQ(ar::initErrorText(12345), "");
}

TEST_F(SessionTest, ADataSetThatDoesNotLoadIsSkippedWhenAnotherDoes) {
    ar::StartOptions start = options();
    // The missing file goes first, so the session has to carry on past the failure to reach the
    // good one.
    start.dataSets.insert(start.dataSets.begin(), folder_ / "missing.dataset");
    ASSERT_TRUE(session_.initialize(start));
    EXPECT_EQ(session_.objectTracker().dataSets().size(), 1u);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("missing.dataset"), std::string::npos) << log_[0];
}

TEST_F(SessionTest, PausingStopsTheFramesAndTellsThePauseCallbacks) {
    std::vector<bool> heard, late;
    session_.registerPauseCallback([&](bool paused) { heard.push_back(paused); });
    ASSERT_TRUE(session_.initialize(options()));
    // The torch is lit so that pausing has something to put out.
    ASSERT_TRUE(session_.cameraDevice().setFlashTorchMode(true));
    EXPECT_TRUE(session_.update());
    session_.setPaused(true);
    session_.setPaused(true);  // no change, no report
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_FALSE(session_.cameraDevice().isStarted());
    EXPECT_FALSE(session_.cameraDevice().torchOn());
    EXPECT_FALSE(session_.update());
    // The update while paused took no frame: the count is still that of the one update before.
    EXPECT_EQ(session_.cameraDevice().frameCount(), 1);
    const ar::CallbackId lateId = session_.registerPauseCallback([&](bool paused) { late.push_back(paused); });
    EXPECT_EQ(late, std::vector<bool>{true});  // answered at once while paused
    session_.setPaused(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // The first entry is the answer given at registration, the second the report of the resume.
    EXPECT_EQ(late, (std::vector<bool>{true, false}));
    EXPECT_TRUE(session_.cameraDevice().isStarted());
    EXPECT_TRUE(session_.update());
    EXPECT_TRUE(session_.unregisterPauseCallback(lateId));
    session_.setPaused(true);
    EXPECT_EQ(late.size(), 2u);
    int answered = 0;
    // Resumed before registering, because a paused session would answer the new callback at once.
    session_.setPaused(false);
    session_.registerPauseCallback([&](bool) { ++answered; });
    EXPECT_EQ(answered, 0);  // not paused: nothing to answer
}

// Runs through the short sequence once, one frame for each update, and compares the status after
// each frame with what the handler was told.
TEST_F(SessionTest, EachUpdateTracksOneFrameAndTheHandlersHearTheStatuses) {
    ASSERT_TRUE(session_.initialize(options()));
    ar::Trackable* target = session_.stateManager().trackable("target2026");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(session_.stateManager().trackable("nothing"), nullptr);
    RecordingHandler handler;
    target->registerHandler(&handler);
    // The short sequence: out of view in frames 0 and 1, in view 2 to 5, out 6 and 7.
    std::vector<ar::TrackingStatus> statuses;
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_TRUE(session_.update());
        statuses.push_back(target->status());
        // The yes or no is compared as 1 or 0: the only target is listed as active exactly while
        // its status counts as found.
        EXPECT_EQ(session_.stateManager().activeTrackables().size(), ar::isFoundStatus(int32_t(target->status())));
    }
    using S = ar::TrackingStatus;
    EXPECT_EQ(statuses, (std::vector<S>{S::NotFound, S::NotFound, S::Detected, S::Tracked, S::Tracked, S::Tracked,
                                        S::NotFound, S::NotFound}));
    // A report is the status before and the status after. The first, {0, 0}, is the answer to
    // registering; the others are the three changes from not found (0) to detected (2), to tracked
    // (3) and back. Frames that keep the status are not reported, so eight updates give four
    // reports.
    EXPECT_EQ(handler.reports, (std::vector<Report>{{0, 0}, {0, 2}, {2, 3}, {3, 0}}));
    EXPECT_EQ(session_.cameraDevice().frameCount(), 8);
}

TEST_F(SessionTest, StoppingTheTrackerOrDeactivatingTheDataSetLosesTheTarget) {
    ASSERT_TRUE(session_.initialize(options()));
    ar::Trackable* target = session_.stateManager().trackable("target2026");
    ASSERT_NE(target, nullptr);
    ar::ObjectTracker& tracker = session_.objectTracker();
    // Four updates use frames 0 to 3. The target is detected in frame 2 and tracked in frame 3,
    // which is the state the test starts from.
    for (int frame = 0; frame < 4; ++frame) session_.update();
    ASSERT_EQ(target->status(), ar::TrackingStatus::Tracked);
    RecordingHandler handler;
    target->registerHandler(&handler);
    tracker.stop();
    EXPECT_FALSE(tracker.isActive());
    // The loss is told by stop itself, without waiting for another update.
    EXPECT_EQ(target->status(), ar::TrackingStatus::NotFound);
    EXPECT_TRUE(session_.update());  // the camera still films; nothing is tracked
    EXPECT_EQ(target->status(), ar::TrackingStatus::NotFound);
    EXPECT_TRUE(tracker.start());
    // Starting a running tracker is allowed and answers true again.
    EXPECT_TRUE(tracker.start());
    // This is frame 5, the last one in view, as the update with the tracker stopped used up frame
    // 4. An extra update before this point would leave nothing to detect.
    EXPECT_TRUE(session_.update());
    // After a restart the target is found afresh, so it is detected first and not tracked straight
    // away.
    EXPECT_EQ(target->status(), ar::TrackingStatus::Detected);
    ar::DataSet* dataSet = tracker.activeDataSets().at(0);
    EXPECT_TRUE(tracker.deactivateDataSet(dataSet));
    EXPECT_FALSE(tracker.deactivateDataSet(dataSet));
    EXPECT_TRUE(tracker.activeDataSets().empty());
    // Deactivating does not unload: the data set stays with the tracker and could be activated
    // again.
    EXPECT_EQ(tracker.dataSets().size(), 1u);
    EXPECT_EQ(target->status(), ar::TrackingStatus::NotFound);
    // The handler was registered on a target already tracked, so its first report is {0, 3}.
    // Stopping, finding again and deactivating add one report each.
    EXPECT_EQ(handler.reports, (std::vector<Report>{{0, 3}, {3, 0}, {0, 2}, {2, 0}}));
}

TEST_F(SessionTest, ExtendedTrackingHoldsTheLastPoseAfterTheTargetLeaves) {
    ASSERT_TRUE(session_.initialize(options()));
    ar::Trackable* target = session_.stateManager().trackable("target2026");
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->startExtendedTracking());
    // Six updates reach frame 5, the last with the target in view, so the pose saved below is the
    // last one measured.
    for (int frame = 0; frame < 6; ++frame) session_.update();
    ASSERT_EQ(target->status(), ar::TrackingStatus::Tracked);
    const ar::Pose last = target->pose();
    session_.update();
    EXPECT_EQ(target->status(), ar::TrackingStatus::ExtendedTracked);
    // Compared for equality, not nearness: the pose is held as it was and not worked out anew.
    EXPECT_EQ(target->pose().position.x, last.position.x);
    EXPECT_EQ(target->pose().rotation, last.rotation);
    // A target held by extended tracking still counts as active although it is out of the picture.
    EXPECT_EQ(session_.stateManager().activeTrackables().size(), 1u);
    // With nothing in view to fall back on, switching extended tracking off loses the target at
    // once, before any further update.
    target->stopExtendedTracking();
    EXPECT_EQ(target->status(), ar::TrackingStatus::NotFound);
}

}
