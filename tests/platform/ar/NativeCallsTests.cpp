// The kit's plain entry points act on the shared session's camera and
// tracker and answer 1 or 0.
#include "platform/ar/NativeCalls.h"
#include "platform/ar/Session.h"
#include "platform/ar/TargetPicture.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// The steps build on each other, since they all act on the one shared session: camera set up,
// started, data set loaded, then everything undone in turn. The session outlives the test, so it
// has to be left empty for whoever uses it next.
TEST(NativeCallsTest, DriveTheSharedSessionsCameraAndTracker) {
    ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar_test::shortSequence());
    ar::CameraSettings settings = ar_test::sequenceCamera(sequence);
    settings.cameras[0].hasTorch = false;
    settings.cameras[0].focusModes = {0, 2};
    ar::Session& session = ar::sharedSession();
    session.cameraDevice().setSettings(settings);

    // Starting before the camera is initialised answers 0.
    EXPECT_EQ(cameraDeviceStartCamera(), 0);
    EXPECT_EQ(cameraDeviceInitCamera(2), 0);  // no front camera
    EXPECT_EQ(cameraDeviceInitCamera(1), 1);
    EXPECT_EQ(cameraDeviceStartCamera(), 1);
    EXPECT_TRUE(session.cameraDevice().isStarted());
    // Without a torch, switching it on fails, but switching it off succeeds because it is off
    // already.
    EXPECT_EQ(cameraDeviceSetFlashTorchMode(1), 0);
    EXPECT_EQ(cameraDeviceSetFlashTorchMode(0), 1);
    // Mode 1 is not among the modes 0 and 2 set above, so it is refused.
    EXPECT_EQ(cameraDeviceSetFocusMode(1), 0);
    EXPECT_EQ(cameraDeviceSetFocusMode(2), 1);
    EXPECT_EQ(session.cameraDevice().focusMode(), 2);

    TemporaryFolder folder("velora-ar");
    ar::DataSet* dataSet = session.objectTracker().loadDataSet(
        ar_test::writeSeedDataSet(folder.path(), "one.dataset", {ar::kBuiltInTargetSeed}));
    ASSERT_NE(dataSet, nullptr);
    EXPECT_EQ(objectTrackerActivateDataSet(dataSet), 1);
    EXPECT_TRUE(dataSet->isActive());
    EXPECT_EQ(objectTrackerDeactivateDataSet(dataSet), 1);
    // Only a data set that is active can be deactivated, so the second call answers 0.
    EXPECT_EQ(objectTrackerDeactivateDataSet(dataSet), 0);
    EXPECT_EQ(objectTrackerActivateDataSet(nullptr), 0);
    EXPECT_EQ(objectTrackerStart(), 1);
    EXPECT_TRUE(session.objectTracker().isActive());
    EXPECT_EQ(objectTrackerStop(), 1);
    EXPECT_FALSE(session.objectTracker().isActive());

    EXPECT_EQ(cameraDeviceStopCamera(), 1);
    EXPECT_FALSE(session.cameraDevice().isStarted());
    EXPECT_EQ(cameraDeviceDeinitCamera(), 1);
    EXPECT_EQ(cameraDeviceDeinitCamera(), 0);
    // This also destroys the data set loaded directly through the tracker, so dataSet must not be
    // used after it.
    session.deinitialize();
    EXPECT_TRUE(session.objectTracker().dataSets().empty());
}

}
