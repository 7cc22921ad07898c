/*
 * Drives capture sessions whose cameras play a video file, and checks which frames arrive, at what
 * rate, and what is refused. Camera descriptions are registered with AVCaptureDevice, a device
 * becomes an input, and input and output join a session; frames then reach FrameRecorder on the
 * main queue as the virtual clock advances. The camera list and the access status are static state
 * of AVCaptureDevice, so the tests put them back. The expected frame numbers are camera time times
 * 25, rounded down, starting over after 100 frames.
 */
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVAssetReader.h"

#include <cmath>
#include <vector>

namespace {

struct FrameRecorder : AVCaptureVideoDataOutputSampleBufferDelegate {
    std::vector<int> numbers;  // the pattern number of each frame
    std::vector<double> times;
    void captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput&, const CMSampleBufferRef& sample,
                                                          AVCaptureConnection&) override {
        numbers.push_back(patternFrameNumber(CMSampleBufferGetImageBuffer(sample)));
        times.push_back(CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample)));
    }
};

// Fields not set here keep their defaults; tests that need a preset list or an unlockable camera
// change the returned description before registering it.
AVCaptureCameraDescription camera(std::string name, AVCaptureDevicePosition position, std::string path) {
    AVCaptureCameraDescription description;
    description.localizedName = std::move(name);
    description.position = position;
    description.videoPath = std::move(path);
    return description;
}

// Wires a device to a recording output but does not start the session, so a test can set frame
// durations first. A constructor cannot use ASSERT, so a failure is recorded and the wiring goes
// on.
struct Capture {
    std::shared_ptr<AVCaptureSession> session = AVCaptureSession::make();
    std::shared_ptr<AVCaptureVideoDataOutput> output = AVCaptureVideoDataOutput::make();
    std::shared_ptr<FrameRecorder> recorder = std::make_shared<FrameRecorder>();

    explicit Capture(const std::shared_ptr<AVCaptureDevice>& device) {
        std::shared_ptr<NSError> error;
        auto input = AVCaptureDeviceInput::deviceInputWithDeviceError(device, &error);
        EXPECT_TRUE(input) << (error ? error->localizedDescription : "");
        session->addInput(input);
        output->setSampleBufferDelegateQueue(recorder, dispatch_get_main_queue());
        output->setVideoSettings(
            Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(static_cast<long>(kCVPixelFormatType_32BGRA))}}));
        EXPECT_TRUE(session->canAddOutput(output));
        session->addOutput(output);
    }
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MediaTestFiles::shared().made.empty()) << MediaTestFiles::shared().made;
        AVCaptureDevice::setCameras(
            {camera("Back Camera", AVCaptureDevicePositionBack, MediaTestFiles::shared().pattern),
             camera("Front Camera", AVCaptureDevicePositionFront, MediaTestFiles::shared().pattern)});
    }
    // The camera list outlives the fixture, so it is emptied to keep these cameras out of later
    // tests.
    void TearDown() override { AVCaptureDevice::setCameras({}); }
    // Looks the list up anew on each call, so after a test has called setCameras this is that
    // test's own first camera. With an empty list at(0) throws.
    std::shared_ptr<AVCaptureDevice> back() { return AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).at(0); }
    VirtualClock clock;
};

}  // namespace

TEST_F(CaptureTest, ListsTheCamerasInOrderForVideoOnly) {
    auto cameras = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->localizedName(), "Back Camera");
    EXPECT_EQ(cameras[0]->position(), AVCaptureDevicePositionBack);
    EXPECT_EQ(cameras[1]->position(), AVCaptureDevicePositionFront);
    EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeAudio).empty());
}

TEST_F(CaptureTest, RunningSessionDeliversEveryFileFrameInOrderAtItsRate) {
    Capture capture(back());
    capture.session->startRunning();
    clock.advance(1.0);  // firings at 0, 0.04, ... 1.0
    std::vector<int> expected;
    // Both ends count: one second at 25 frames a second gives 26 frames, 0 to 25.
    for (int i = 0; i <= 25; ++i) expected.push_back(i);
    EXPECT_EQ(capture.recorder->numbers, expected);
    EXPECT_NEAR(capture.recorder->times.back(), 1.0, 1e-5);
}

TEST_F(CaptureTest, SlowerRateDropsTheFramesItPassesOver) {
    Capture capture(back());
    capture.output->setMinFrameDuration(CMTimeMake(1, 10));
    capture.session->startRunning();
    clock.advance(0.45);
    // Firings at 0, 0.1, 0.2, 0.3 and 0.4 s meet file positions 0, 2.5, 5, 7.5 and 10, rounded
    // down. The next firing is due at 0.5 s, after the clock has stopped.
    EXPECT_EQ(capture.recorder->numbers, (std::vector<int>{0, 2, 5, 7, 10}));
}

TEST_F(CaptureTest, DeviceFrameDurationWinsOverTheOutputs) {
    auto device = back();
    ASSERT_TRUE(device->lockForConfiguration(nullptr));
    device->setActiveVideoMinFrameDuration(CMTimeMake(1, 5));
    device->unlockForConfiguration();
    device->setActiveVideoMinFrameDuration(CMTimeMake(1, 50));  // unlocked: ignored
    Capture capture(device);
    capture.output->setMinFrameDuration(CMTimeMake(1, 10));
    capture.session->startRunning();
    clock.advance(0.45);
    // Firings are 0.2 s apart, as the device asks. The output's own 0.1 s would have given 0, 2,
    // 5, 7, 10.
    EXPECT_EQ(capture.recorder->numbers, (std::vector<int>{0, 5, 10}));
}

TEST_F(CaptureTest, FileStartsAgainAtItsEndAndPausingKeepsThePlace) {
    Capture capture(back());
    capture.output->setMinFrameDuration(CMTimeMake(1, 5));  // every fifth file frame
    capture.session->startRunning();
    clock.advance(4.2);  // camera times 0 .. 4.2: frames 0, 5, ... 95, then 0, 5 again
    // 4.2 s in steps of 0.2 s, both ends included, is 22 firings. The file holds 100 frames, 4 s,
    // so the firing at 4.0 s is back at frame 0.
    ASSERT_EQ(capture.recorder->numbers.size(), 22u);
    EXPECT_EQ(capture.recorder->numbers[19], 95);
    EXPECT_EQ(capture.recorder->numbers[20], 0);
    EXPECT_EQ(capture.recorder->numbers[21], 5);

    capture.session->stopRunning();
    EXPECT_FALSE(capture.session->isRunning());
    clock.advance(2);
    EXPECT_EQ(capture.recorder->numbers.size(), 22u);
    capture.session->startRunning();
    // No time is added here: the first firing after the restart goes on from where the camera
    // stood. Had the two paused seconds counted, the file would be 50 frames further on.
    clock.settle();
    EXPECT_EQ(capture.recorder->numbers.back(), 10);
}

TEST_F(CaptureTest, PresetsFollowTheCamerasList) {
    auto limited = camera("Limited", AVCaptureDevicePositionBack, MediaTestFiles::shared().pattern);
    limited.presets = {AVCaptureSessionPreset640x480, AVCaptureSessionPresetHigh};
    AVCaptureDevice::setCameras({limited});
    auto session = AVCaptureSession::make();
    EXPECT_TRUE(session->canSetSessionPreset(AVCaptureSessionPreset1920x1080));  // no input yet
    EXPECT_FALSE(session->canSetSessionPreset("AVCaptureSessionPresetNone"));
    session->addInput(AVCaptureDeviceInput::deviceInputWithDeviceError(back(), nullptr));
    EXPECT_TRUE(session->canSetSessionPreset(AVCaptureSessionPreset640x480));
    EXPECT_FALSE(session->canSetSessionPreset(AVCaptureSessionPreset352x288));
    session->setSessionPreset(AVCaptureSessionPreset352x288);
    // The refused preset is not taken on; the session reports High, which no line of this test
    // sets.
    EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetHigh);
}

TEST_F(CaptureTest, RefusalsAreErrorsNotCrashes) {
    std::shared_ptr<NSError> error;
    EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDeviceError(nullptr, &error), nullptr);
    EXPECT_TRUE(error);

    auto broken = camera("Broken", AVCaptureDevicePositionBack, MediaTestFiles::shared().folder / "missing.mp4");
    broken.lockable = false;
    AVCaptureDevice::setCameras({broken});
    EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDeviceError(back(), &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "Cannot Open Broken");
    EXPECT_FALSE(back()->lockForConfiguration(&error));
    EXPECT_TRUE(error);

    auto output = AVCaptureVideoDataOutput::make();
    output->setVideoSettings(Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(42L)}}));
    EXPECT_FALSE(AVCaptureSession::make()->canAddOutput(output));
    auto lonely = AVCaptureSession::make();
    lonely->startRunning();  // nothing to run
    EXPECT_FALSE(lonely->isRunning());
}

TEST_F(CaptureTest, AuthorisationIsSetByTestsAndDecidedByARequest) {
    AVCaptureDevice::resetAuthorization();
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
    std::vector<bool> answers;
    AVCaptureDevice::setUserGrantsAccess(false);
    AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(AVMediaTypeVideo,
                                                                [&](bool granted) { answers.push_back(granted); });
    // The handler does not run inside the request; it waits until the clock settles.
    EXPECT_TRUE(answers.empty());
    clock.settle();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);

    AVCaptureDevice::setUserGrantsAccess(true);
    AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(AVMediaTypeVideo,
                                                                [&](bool granted) { answers.push_back(granted); });
    clock.settle();
    // The user would now say yes, but the stored Denied decides, so the handler gets false again.
    // The request still counts, which makes 2.
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "a decided status is not asked again";
    EXPECT_EQ(AVCaptureDevice::accessRequestCount(), 2);

    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusRestricted);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusRestricted);
    // The access status is shared by the process; the reset lets later tests start undecided.
    AVCaptureDevice::resetAuthorization();
}
