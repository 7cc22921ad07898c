#include "platform/foundation/NSURL.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/video360/DeviceAttitude.h"
#include "platform/video360/PanoramaView.h"
#include "platform/video360/VRVideoView.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The equirectangular pattern video, made once for the program.
struct EquirectangularVideo {
    TemporaryFolder folder{"velora-video360"};
    std::string path = folder / "equirectangular.mp4";
    std::string error;
    EquirectangularVideo() {
        TestVideoSpec spec;
        spec.width = 512;
        spec.height = 256;
        spec.seconds = 2;
        if (!makeEquirectangularTestVideo(path, spec, &error) && error.empty()) error = "the video could not be made";
    }
    static const EquirectangularVideo& shared() {
        static EquirectangularVideo video;
        return video;
    }
};

// What the pattern shows in a direction (degrees; longitude to the right).
UIImagePixel patternColour(double longitude, double latitude) {
    return {static_cast<std::uint8_t>(std::lround(255 * (0.5 + longitude / 360))),
            static_cast<std::uint8_t>(std::lround(255 * (0.5 - latitude / 180))), 128, 255};
}

::testing::AssertionResult near(UIImagePixel got, UIImagePixel want, int tolerance = 5) {
    if (std::abs(got.red - want.red) <= tolerance && std::abs(got.green - want.green) <= tolerance &&
        std::abs(got.blue - want.blue) <= tolerance && got.alpha == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgba(" << int(got.red) << ", " << int(got.green) << ", "
                                         << int(got.blue) << ", " << int(got.alpha) << "), want about rgb("
                                         << int(want.red) << ", " << int(want.green) << ", " << int(want.blue) << ")";
}

class SphereViews : public ::testing::Test {
protected:
    // 200 x 100 points: 400 x 200 pixels on the harness's 2x screen.
    static constexpr CGRect kFrame{{0, 0}, {200, 100}};

    void SetUp() override {
        ASSERT_TRUE(EquirectangularVideo::shared().error.empty()) << EquirectangularVideo::shared().error;
        DeviceAttitude::shared().reset();
    }
    void TearDown() override { DeviceAttitude::shared().reset(); }

    std::shared_ptr<VRVideoView> openVRView() {
        auto view = std::make_shared<VRVideoView>(kFrame);
        harness.addToWindow(view);
        view->openVideo(NSURL::fileURLWithPath(EquirectangularVideo::shared().path));
        harness.settle();
        EXPECT_GT(view->totalDuration(), 0);
        return view;
    }
    // One refresh of the screen.
    void refresh() { harness.advance(1.0 / 60); }
    static UIImagePixel pixel(const std::shared_ptr<SphereVideoView>& view, double fx, double fy) {
        const auto& image = view->layer()->contents();
        if (!image) return {};
        return image->pixelAt(static_cast<int>(image->pixelWidth() * fx), static_cast<int>(image->pixelHeight() * fy));
    }

    UIKitHarness harness;
};

struct Direction {
    const char* name;
    double yaw, pitch;
    double longitude, latitude;  // what the middle of the picture shows
};

class SphereDirections : public SphereViews, public ::testing::WithParamInterface<Direction> {};

TEST_P(SphereDirections, MiddleOfThePictureShowsTheDirectionsColourInOneAndTwoEyes) {
    auto view = openVRView();
    view->setSensorsDisabled(true);
    view->setPanning({GetParam().yaw, GetParam().pitch, 0});
    refresh();
    ASSERT_TRUE(view->layer()->contents()) << "nothing drawn";
    const UIImagePixel want = patternColour(GetParam().longitude, GetParam().latitude);
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), want));

    view->setVrMode(true);
    refresh();
    // Each eye's middle looks the same way.
    EXPECT_TRUE(near(pixel(view, 0.25, 0.5), want));
    EXPECT_TRUE(near(pixel(view, 0.75, 0.5), want));
}

INSTANTIATE_TEST_SUITE_P(Views, SphereDirections,
                         ::testing::Values(Direction{"Ahead", 0, 0, 0, 0}, Direction{"Left", 90, 0, -90, 0},
                                           Direction{"Up", 0, 45, 0, 45}, Direction{"RightAndDown", -60, -30, 60, -30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SphereViews, FieldOfViewScalesThePictureAsThePerspectiveSays) {
    auto view = openVRView();
    view->setSensorsDisabled(true);
    for (double fov : {60.0, 100.0}) {
        view->setFieldOfView(fov);
        refresh();
        // A quarter of the width right of the middle: the ray there leaves
        // the eye at tan(fov / 2) x (that distance over half the height).
        const auto& image = view->layer()->contents();
        ASSERT_TRUE(image);
        const double offset = image->pixelWidth() / 4.0, half = image->pixelHeight() / 2.0;
        const double longitude =
            std::atan(offset / half * std::tan(fov * std::numbers::pi / 360)) * 180 / std::numbers::pi;
        EXPECT_TRUE(near(pixel(view, 0.75, 0.5), patternColour(longitude, 0))) << "fov " << fov;
    }
}

TEST_F(SphereViews, HeadTrackingFollowsTheAttitudeUntilTheSensorsAreDisabled) {
    auto view = openVRView();
    DeviceAttitude::shared().setAttitude({90, 0, 0});
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), patternColour(-90, 0)));
    DeviceAttitude::shared().setAttitude({0, 30, 0});
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), patternColour(0, 30)));
    view->setSensorsDisabled(true);
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), patternColour(0, 0)));
}

TEST_F(SphereViews, DraggingPansThePictureWithTheFingerUnlessTouchIsDisabled) {
    auto view = openVRView();
    view->setSensorsDisabled(true);
    view->setFieldOfView(60);
    // Right by half the view's height: the picture turns 30 degrees left.
    ASSERT_TRUE(harness.drag(view, {50, 0}));
    refresh();
    EXPECT_NEAR(view->panning().yaw, 30, 1e-6);
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), patternColour(-30, 0)));
    ASSERT_TRUE(harness.drag(view, {0, 50}));  // down: looks up
    EXPECT_NEAR(view->panning().pitch, 30, 1e-6);
    view->setTouchGesturesDisabled(true);
    ASSERT_TRUE(harness.drag(view, {50, 50}));
    EXPECT_NEAR(view->panning().yaw, 30, 1e-6);
    EXPECT_NEAR(view->panning().pitch, 30, 1e-6);
}

// What a VR view's delegate heard, in order.
class RecordingVRDelegate : public VRVideoViewDelegate {
public:
    void videoViewReadyToPlay() override { heard.push_back("ready"); }
    void videoViewProgress(double, double, double) override {}
    void videoViewBufferingChanged(bool buffering) override { heard.push_back(buffering ? "buffering" : "playing"); }
    void videoViewReachedEnd() override { heard.push_back("end"); }
    std::vector<std::string> heard;
};

// A view starts out buffering (its screen's indicator runs from the start):
// it says once that buffering stopped when the video is ready, and that it
// started again only when another video is opened; a video that cannot be
// opened leaves it buffering.
TEST_F(SphereViews, AVRViewStopsBufferingWhenReadyAndStartsAgainForTheNextVideo) {
    auto delegate = std::make_shared<RecordingVRDelegate>();
    auto view = std::make_shared<VRVideoView>(kFrame);
    view->setDelegate(delegate);
    harness.addToWindow(view);
    const auto video = NSURL::fileURLWithPath(EquirectangularVideo::shared().path);
    view->openVideo(video);
    harness.settle();
    view->play();
    harness.advance(1.2);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"ready", "playing"}));

    delegate->heard.clear();
    view->openVideo(NSURL::fileURLWithPath(EquirectangularVideo::shared().folder / "missing.mp4"));
    harness.settle();
    harness.advance(1.2);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"buffering"}));

    delegate->heard.clear();
    view->openVideo(video);
    harness.settle();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"ready", "playing"}));
}

TEST_F(SphereViews, DrawsOnRefreshesWithNewFramesOrChangesNeverForASnapshot) {
    auto view = openVRView();
    view->setSensorsDisabled(true);
    refresh();
    const unsigned long first = view->picturesDrawn();
    ASSERT_EQ(first, 1u);
    // Paused and unchanged: refreshes and snapshots draw nothing more.
    harness.advance(0.5);
    const auto shot = harness.snapshotImage();
    EXPECT_EQ(view->picturesDrawn(), first);
    ASSERT_TRUE(shot);
    // The window's snapshot shows the picture: the view sits at its top left.
    EXPECT_TRUE(near(shot->pixelAt(static_cast<int>(kFrame.size.width * shot->scale() / 2),
                                   static_cast<int>(kFrame.size.height * shot->scale() / 2)),
                     patternColour(0, 0)));
    // Playing at 25 frames a second on a 60 Hz screen: a picture per frame.
    view->play();
    harness.advance(1.0);
    EXPECT_NEAR(static_cast<double>(view->picturesDrawn() - first), 25, 2);
}

TEST_F(SphereViews, PanoramaViewModesNameTheEyesAndTheStereoSources) {
    auto asset = PanoramaAsset::assetWithURL(NSURL::fileURLWithPath(EquirectangularVideo::shared().path), {});
    auto view = std::make_shared<PanoramaView>(kFrame);
    harness.addToWindow(view);
    view->setNavigationMode(PanoramaNavigationModeTouch);
    view->displayAsset(asset);
    harness.settle();
    refresh();
    EXPECT_FALSE(view->layer()->contents()) << "drawn before it runs";
    view->run();

    struct Case {
        int mode;
        UIImagePixel left, right;  // the middle of each half of the picture
    };
    const UIImagePixel ahead = patternColour(0, 0);
    // A stereo frame's halves: the left eye's the top or left one.
    const UIImagePixel top{ahead.red, 64, 128, 255}, bottom{ahead.red, 191, 128, 255};
    const UIImagePixel leftHalf{64, ahead.green, 128, 255}, rightHalf{191, ahead.green, 128, 255};
    for (const Case& c :
         {Case{PanoramaViewModeStereo, ahead, ahead}, Case{PanoramaViewModeStereoOverUnder, top, bottom},
          Case{PanoramaViewModeStereoSideBySide, leftHalf, rightHalf}}) {
        view->setViewModeAspect(c.mode, 2);
        refresh();
        EXPECT_TRUE(near(pixel(view, 0.25, 0.5), c.left)) << "mode " << c.mode;
        EXPECT_TRUE(near(pixel(view, 0.75, 0.5), c.right)) << "mode " << c.mode;
    }
    // One view in a 16:9 picture, fitted in the 2:1 view: black on both sides.
    view->setViewModeAspect(PanoramaViewModeMono, 16.f / 9);
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), ahead));
    EXPECT_TRUE(near(pixel(view, 0.02, 0.5), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(view, 0.98, 0.5), {0, 0, 0, 255}));
    // Halted: no more pictures; touch navigation ignores the attitude.
    DeviceAttitude::shared().setAttitude({90, 0, 0});
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), ahead));
    const unsigned long drawn = view->picturesDrawn();
    view->halt();
    view->setNavigationMode(PanoramaNavigationModeMotion);
    harness.advance(0.5);
    EXPECT_EQ(view->picturesDrawn(), drawn);
    view->run();
    refresh();
    EXPECT_TRUE(near(pixel(view, 0.5, 0.5), patternColour(-90, 0)));
}

}  // namespace
