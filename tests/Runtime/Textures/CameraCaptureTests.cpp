// Opening a camera for a webcam texture: the camera permission decides
// whether anything is opened at all; the requested width picks the session
// preset and the requested rate the camera's frame-rate range, set on the
// locked camera. No frame is delivered here (the captures never run).
#include "Runtime/Textures/CameraCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/media/AVCaptureSession.h"

namespace
{
// Cameras and permissions are process-wide state of AVCaptureDevice. The permissions are reset on
// both sides of a test and the cameras removed after it, so no test inherits another's.
class CameraCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override { AVCaptureDevice::resetAuthorization(); }
    void TearDown() override
    {
        AVCaptureDevice::setCameras({});
        AVCaptureDevice::resetAuthorization();
    }

    // A camera whose picture is a function: each frame pulled is counted.
    AVCaptureCameraDescription CountingCamera()
    {
        AVCaptureCameraDescription camera;
        camera.localizedName = "Counting Camera";
        // The function captures the fixture, so the camera must not be asked for a frame after the
        // test ends; TearDown takes it off the list.
        camera.liveFrames = [this]
        {
            ++framesPulled;
            CVPixelBufferRef frame;
            CVPixelBufferCreate(nullptr, 4, 2, kCVPixelFormatType_32BGRA, nullptr, &frame);
            return frame;
        };
        return camera;
    }
    // Replaces the whole camera list, so the camera given here is the one at index 0, the index
    // the tests open.
    std::shared_ptr<AVCaptureDevice> OnlyCamera(AVCaptureCameraDescription camera)
    {
        AVCaptureDevice::setCameras({std::move(camera)});
        return AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).at(0);
    }

    // Atomic, so the count stays right if a frame is pulled on another thread.
    std::atomic<int> framesPulled{0};
};

// An invalid time becomes -1, which no real frame duration equals, so an unset duration fails the
// comparisons instead of passing by chance.
double Seconds(CMTime time)
{
    return CMTIME_IS_VALID(time) ? CMTimeGetSeconds(time) : -1;
}

TEST_F(CameraCaptureTest, AuthorizationFollowsThePlatformsStatus)
{
    EXPECT_STREQ(KovexCaptureMediaType(kCaptureMediaVideo), AVMediaTypeVideo);
    EXPECT_STREQ(KovexCaptureMediaType(kCaptureMediaAudio), AVMediaTypeAudio);
    // Kind 3 is neither video nor audio. It has no media type, and its status counts as denied, so
    // an unknown kind cannot open anything.
    EXPECT_EQ(KovexCaptureMediaType(3), nullptr);
    EXPECT_EQ(KovexCaptureAuthorizationStatus(3), kCaptureDenied) << "an unknown kind";

    const struct
    {
        AVAuthorizationStatus platform;
        int expected;
    } cases[] = {{AVAuthorizationStatusNotDetermined, kCaptureNotDetermined},
                 {AVAuthorizationStatusAuthorized, kCaptureAuthorized},
                 {AVAuthorizationStatusDenied, kCaptureDenied},
                 {AVAuthorizationStatusRestricted, kCaptureDenied}};
    for (const auto& c : cases)
    {
        // Only the video status changes from row to row. Audio stays as SetUp reset it, so an
        // answer that mixed up the two kinds would fail on the audio line.
        AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, c.platform);
        EXPECT_EQ(KovexCaptureAuthorizationStatus(kCaptureMediaVideo), c.expected) << c.platform;
        EXPECT_EQ(KovexCaptureAuthorizationStatus(kCaptureMediaAudio), kCaptureNotDetermined) << "audio is asked apart";
    }
}

// Without the user's leave the camera is not touched: no capture, no lock,
// no frame rate set, no frame pulled, and no question asked.
TEST_F(CameraCaptureTest, ADeniedCameraOpensNothing)
{
    for (AVAuthorizationStatus refused : {AVAuthorizationStatusDenied, AVAuthorizationStatusRestricted})
    {
        AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, refused);
        // A working camera is present, so the null result below comes from the permission and not
        // from an empty list.
        const std::shared_ptr<AVCaptureDevice> camera = OnlyCamera(CountingCamera());
        int record = 0;
        EXPECT_EQ(KovexInitCameraCapture(0, 640, 480, 30, &record), nullptr) << refused;
        EXPECT_FALSE(camera->isLockedForConfiguration());
        // A duration becomes valid only when someone sets it, so this catches a camera configured
        // before the permission was checked.
        EXPECT_FALSE(CMTIME_IS_VALID(camera->activeVideoMinFrameDuration())) << "the camera was configured";
        EXPECT_EQ(framesPulled, 0);
        EXPECT_EQ(AVCaptureDevice::accessRequestCount(), 0);
    }
}

TEST_F(CameraCaptureTest, ACameraNotYetAskedAboutOpensAsAnAuthorizedOne)
{
    // Not determined counts as open here, unlike denied and restricted: opening goes ahead without
    // an answer from the user.
    for (AVAuthorizationStatus status : {AVAuthorizationStatusNotDetermined, AVAuthorizationStatusAuthorized})
    {
        AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, status);
        OnlyCamera(CountingCamera());
        CameraCapture* capture = KovexInitCameraCapture(0, 640, 480, 30, nullptr);
        ASSERT_NE(capture, nullptr) << status;
        // Starting from -1 shows that the call really writes zeros rather than leaving the
        // variables untouched.
        int width = -1, height = -1;
        KovexCameraCaptureExtents(capture, &width, &height);
        EXPECT_EQ(width, 0) << "no frame yet";
        EXPECT_EQ(height, 0);
        EXPECT_FALSE(KovexCameraCaptureVerticallyMirrored(capture));
        // Stopped before the next round replaces the camera list.
        KovexStopCameraCapture(capture);
    }
    // One camera is installed and the last status set was authorized, so the index alone explains
    // this null.
    EXPECT_EQ(KovexInitCameraCapture(1, 640, 480, 30, nullptr), nullptr) << "past the last camera";
}

TEST_F(CameraCaptureTest, TheWidthPicksTheNearestPresetTheCameraTakes)
{
    // The preset whose width lies nearest wins. For 1000, 1280 is 280 away and 640 is 360 away.
    // With just 352 and 1920 on offer, 700 goes to 352 (348 against 1220) and 1200 to 1920 (720
    // against 848). A camera that takes only the High preset gets that one.
    const struct
    {
        std::vector<AVCaptureSessionPreset> takes; // empty: every preset
        int width;
        AVCaptureSessionPreset expected;
    } cases[] = {
        {{}, 960, AVCaptureSessionPreset640x480}, // as near 640 as 1280: the smaller wins
        {{}, 1000, AVCaptureSessionPreset1280x720},
        {{}, 100, AVCaptureSessionPreset352x288},
        {{}, 5000, AVCaptureSessionPreset1920x1080},
        {{}, 0, AVCaptureSessionPreset352x288},
        {{AVCaptureSessionPreset352x288, AVCaptureSessionPreset1920x1080, AVCaptureSessionPresetHigh},
         700,
         AVCaptureSessionPreset352x288},
        {{AVCaptureSessionPreset352x288, AVCaptureSessionPreset1920x1080, AVCaptureSessionPresetHigh},
         1200,
         AVCaptureSessionPreset1920x1080},
        {{AVCaptureSessionPresetHigh}, 640, AVCaptureSessionPresetHigh},
    };
    for (const auto& c : cases)
    {
        AVCaptureCameraDescription description = CountingCamera();
        description.presets = c.takes;
        auto session = AVCaptureSession::make();
        // The camera joins the session before the choice is made, because the choice depends on
        // the presets this camera takes.
        session->addInput(std::make_shared<AVCaptureDeviceInput>(OnlyCamera(description), 30));
        // The height is 1 throughout and the expected presets still follow the width, so the
        // height has no say.
        EXPECT_EQ(PickPresetFromWidthHeight(*session, c.width, 1), c.expected) << c.width;
    }
}

TEST_F(CameraCaptureTest, TheRatePicksTheFirstNearestFrameRateRange)
{
    // A rate inside a range is at distance 0, otherwise the distance is the gap to the nearer end.
    // For 120 the gaps are 90 and 60, so the second range wins; for 1 they are 14 and 4. On a tie
    // the earlier range stays.
    const struct
    {
        std::vector<AVFrameRateRange> ranges;
        float rate;
        int expected; // index of the range
    } cases[] = {
        {{{2, 30}, {2, 60}}, 60, 1},     {{{2, 30}, {2, 60}}, 24, 0}, // inside both: the first
        {{{2, 30}, {2, 60}}, 120, 1},    {{{15, 30}, {5, 10}}, 1, 1},
        {{{15, 30}, {5, 10}}, 12, 1},    // 2 from 10, 3 from 15
        {{{15, 30}, {5, 10}}, 12.5f, 0}, // 2.5 from both: the first
    };
    for (const auto& c : cases)
    {
        AVCaptureCameraDescription description = CountingCamera();
        description.frameRateRanges = c.ranges;
        const std::optional<AVFrameRateRange> range = PickFrameRateRange(*OnlyCamera(description), c.rate);
        // Asserted first because the lines below dereference the optional.
        ASSERT_TRUE(range.has_value()) << c.rate;
        EXPECT_EQ(range->minFrameRate, c.ranges[c.expected].minFrameRate) << c.rate;
        EXPECT_EQ(range->maxFrameRate, c.ranges[c.expected].maxFrameRate) << c.rate;
    }
    AVCaptureCameraDescription formatless = CountingCamera();
    // Without an active format there are no ranges to choose from, so the result is empty rather
    // than a made-up range.
    formatless.hasActiveFormat = false;
    EXPECT_FALSE(PickFrameRateRange(*OnlyCamera(formatless), 30).has_value());
}

TEST_F(CameraCaptureTest, OpeningSetsTheRangesFrameDurationsOnTheLockedCamera)
{
    AVCaptureCameraDescription description = CountingCamera();
    description.frameRateRanges = {{2, 30}, {2, 60}};
    const std::shared_ptr<AVCaptureDevice> camera = OnlyCamera(description);
    CameraCapture* capture = KovexInitCameraCapture(0, 1280, 720, 60, nullptr);
    ASSERT_NE(capture, nullptr);
    // Durations are the inverse of rates, so the ends swap. A rate of 60 picks the range 2 to 60,
    // whose highest rate gives the shortest duration, 1/60 s, and whose lowest gives the longest,
    // 1/2 s.
    EXPECT_NEAR(Seconds(camera->activeVideoMinFrameDuration()), 1.0 / 60, 1e-6);
    EXPECT_NEAR(Seconds(camera->activeVideoMaxFrameDuration()), 1.0 / 2, 1e-6);
    EXPECT_FALSE(camera->isLockedForConfiguration()) << "unlocked again";
    KovexStopCameraCapture(capture);

    // A camera that cannot be locked keeps its own rate and still opens.
    description.lockable = false;
    const std::shared_ptr<AVCaptureDevice> unlockable = OnlyCamera(description);
    capture = KovexInitCameraCapture(0, 1280, 720, 60, nullptr);
    ASSERT_NE(capture, nullptr);
    // This is a newly installed camera, so a valid duration could only come from this opening.
    // Failing to lock skips the rate but not the capture.
    EXPECT_FALSE(CMTIME_IS_VALID(unlockable->activeVideoMinFrameDuration()));
    KovexStopCameraCapture(capture);
    // The counter covers both captures above, since they share the fixture's frame function.
    EXPECT_EQ(framesPulled, 0) << "opened, not running";
}
} // namespace
