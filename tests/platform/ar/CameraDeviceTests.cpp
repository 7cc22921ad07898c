// The camera device: which directions, torch and focus modes a camera
// takes or refuses, its life from init to deinit, the frames it hands
// out, and the sources its setting names.
#include "platform/ar/ArLog.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/TargetPicture.h"
#include "platform/ar/PictureCodec.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

ar::CameraDescription sequenceCameraFacing(ar::CameraDirection direction) {
    ar::CameraDescription camera;
    camera.direction = direction;
    camera.openSource = [] {
        return ar::makeSequenceSource(ar::PerspectiveSequence(ar::makeTargetPicture(), ar_test::shortSequence()));
    };
    return camera;
}

class CameraDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        ar::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override { ar::setLogSink({}); }
    std::vector<std::string> log_;
};

TEST_F(CameraDeviceTest, InitialisesOnlyForADirectionTheMachineHasACameraFor) {
    ar::CameraSettings settings;
    settings.cameras.push_back(sequenceCameraFacing(ar::CameraDirection::Back));
    ar::CameraDevice camera(settings);
    EXPECT_FALSE(camera.init(ar::CameraDirection::Front));
    EXPECT_FALSE(camera.isInitialized());
    EXPECT_TRUE(camera.init(ar::CameraDirection::Default));
    EXPECT_EQ(camera.direction(), ar::CameraDirection::Back);
    EXPECT_FALSE(camera.init(ar::CameraDirection::Back));  // initialised already
    EXPECT_TRUE(camera.deinit());
    EXPECT_FALSE(camera.deinit());
    EXPECT_EQ(camera.direction(), ar::CameraDirection::Default);

    settings.cameras.push_back(sequenceCameraFacing(ar::CameraDirection::Front));
    camera.setSettings(settings);
    EXPECT_TRUE(camera.init(ar::CameraDirection::Front));
    EXPECT_EQ(camera.direction(), ar::CameraDirection::Front);
}

TEST_F(CameraDeviceTest, NothingWorksBeforeInitialisation) {
    ar::CameraDevice camera(ar::CameraSettings{});
    EXPECT_FALSE(camera.start());
    EXPECT_FALSE(camera.stop());
    EXPECT_FALSE(camera.setFlashTorchMode(false));
    EXPECT_FALSE(camera.setFocusMode(0));
    EXPECT_FALSE(camera.captureFrame());
    EXPECT_EQ(camera.intrinsics().width, 0);
}

struct CameraAnswer {
    bool hasTorch;
    std::vector<int32_t> focusModes;
    bool torchOn, torchOff;
    std::vector<bool> focusAccepted;  // modes 0, 1, 2, 3 and -1
};

class CameraAnswerTest : public testing::TestWithParam<CameraAnswer> {};

TEST_P(CameraAnswerTest, AcceptsWhatTheCameraHasAndRefusesTheRest) {
    const CameraAnswer& c = GetParam();
    ar::CameraDescription description = sequenceCameraFacing(ar::CameraDirection::Back);
    description.hasTorch = c.hasTorch;
    description.focusModes = c.focusModes;
    ar::CameraDevice camera(ar::CameraSettings{{description}});
    ASSERT_TRUE(camera.init(ar::CameraDirection::Back));
    EXPECT_EQ(camera.setFlashTorchMode(true), c.torchOn);
    EXPECT_EQ(camera.torchOn(), c.torchOn);
    EXPECT_EQ(camera.setFlashTorchMode(false), c.torchOff);
    EXPECT_FALSE(camera.torchOn());
    const int32_t modes[5] = {0, 1, 2, 3, -1};
    for (size_t i = 0; i < 5; ++i) {
        const int32_t before = camera.focusMode();
        EXPECT_EQ(camera.setFocusMode(modes[i]), c.focusAccepted[i]) << "mode " << modes[i];
        EXPECT_EQ(camera.focusMode(), c.focusAccepted[i] ? modes[i] : before) << "mode " << modes[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraAnswerTest,
                         testing::Values(CameraAnswer{true, {0, 1, 2}, true, true, {true, true, true, false, false}},
                                         CameraAnswer{false, {0, 1, 2}, false, true, {true, true, true, false, false}},
                                         CameraAnswer{true, {0}, true, true, {true, false, false, false, false}},
                                         CameraAnswer{true, {2, 1}, true, true, {false, true, true, false, false}}));

TEST_F(CameraDeviceTest, HandsOutFramesOnlyWhileStarted) {
    ar::CameraDevice camera(ar::CameraSettings{{sequenceCameraFacing(ar::CameraDirection::Back)}});
    ASSERT_TRUE(camera.init(ar::CameraDirection::Back));
    EXPECT_EQ(camera.intrinsics().width, 640);
    EXPECT_FALSE(camera.captureFrame());
    ASSERT_TRUE(camera.start());
    EXPECT_TRUE(camera.start());
    // The short sequence has 8 frames and starts again after them.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(camera.captureFrame());
    EXPECT_EQ(camera.frameCount(), 10);
    EXPECT_EQ(camera.latestFrame().width, 640);
    EXPECT_EQ(camera.latestFrame().height, 480);
    ASSERT_TRUE(camera.setFlashTorchMode(true));
    EXPECT_TRUE(camera.stop());
    EXPECT_FALSE(camera.torchOn());  // a stopped camera's torch goes out
    EXPECT_FALSE(camera.captureFrame());
    EXPECT_EQ(camera.frameCount(), 10);
    EXPECT_EQ(camera.latestFrame().width, 640);  // the last frame stays
    ASSERT_TRUE(camera.deinit());
    EXPECT_FALSE(camera.isStarted());
    EXPECT_TRUE(camera.latestFrame().empty());
}

TEST_F(CameraDeviceTest, RefusesSourcesThatDoNotOpenAndSaysWhy) {
    const char* settings[] = {"nothing", "video:/nonexistent/camera.mp4", "sequence:/nonexistent/picture.png",
                              "capture", ""};
    for (const char* setting : settings) {
        ar::CameraDescription description;
        description.source = setting;
        ar::CameraDevice camera(ar::CameraSettings{{description}});
        log_.clear();
        EXPECT_FALSE(camera.init(ar::CameraDirection::Back)) << setting;
        ASSERT_EQ(log_.size(), 1u) << setting;
        EXPECT_NE(log_[0].find("camera not opened"), std::string::npos) << log_[0];
    }
}

TEST_F(CameraDeviceTest, TheBuiltInSequenceIsTheDefaultBackCamera) {
    ar::CameraDescription description;
    ar::CameraDevice camera(ar::CameraSettings{{description}});
    ASSERT_TRUE(camera.init(ar::CameraDirection::Back));
    ASSERT_TRUE(camera.start());
    ASSERT_TRUE(camera.captureFrame());
    EXPECT_EQ(camera.latestFrame().width, 640);
    EXPECT_EQ(camera.latestFrame().height, 480);
    EXPECT_NEAR(camera.intrinsics().fx, 554.256, 1e-3);
}

TEST_F(CameraDeviceTest, ASequenceOfAPictureFileShowsThatPicture) {
    TemporaryFolder folder("velora-ar");
    const ar::Image picture = ar::makeTargetPicture(9, 300, 200);
    std::string png, error;
    ASSERT_TRUE(ar::encodePicturePNG(picture, png, error)) << error;
    std::ofstream(folder / "poster.png", std::ios::binary) << png;
    ar::CameraDescription description;
    description.source = "sequence:" + (folder / "poster.png");
    ar::CameraDevice camera(ar::CameraSettings{{description}});
    ASSERT_TRUE(camera.init(ar::CameraDirection::Back));
    ASSERT_TRUE(camera.start());
    const ar::PerspectiveSequence expected(picture);
    for (int frame = 0; frame <= expected.settings().firstVisibleFrame; ++frame) ASSERT_TRUE(camera.captureFrame());
    EXPECT_EQ(camera.latestFrame().bgra, expected.render(expected.settings().firstVisibleFrame).bgra);
}

TEST_F(CameraDeviceTest, TheEnvironmentNamesTheMachinesCameras) {
    const char* keep[2] = {std::getenv("VELORA_AR_CAMERA"), std::getenv("VELORA_AR_FRONT_CAMERA")};
    const std::string kept[2] = {keep[0] ? keep[0] : "", keep[1] ? keep[1] : ""};
    unsetenv("VELORA_AR_CAMERA");
    unsetenv("VELORA_AR_FRONT_CAMERA");
    ar::CameraSettings plain = ar::CameraSettings::fromEnvironment();
    ASSERT_EQ(plain.cameras.size(), 1u);
    EXPECT_EQ(plain.cameras[0].direction, ar::CameraDirection::Back);
    EXPECT_EQ(plain.cameras[0].source, "sequence");
    EXPECT_TRUE(plain.cameras[0].hasTorch);

    setenv("VELORA_AR_CAMERA", "video:/somewhere/back.mp4", 1);
    setenv("VELORA_AR_FRONT_CAMERA", "sequence", 1);
    ar::CameraSettings both = ar::CameraSettings::fromEnvironment();
    ASSERT_EQ(both.cameras.size(), 2u);
    EXPECT_EQ(both.cameras[0].source, "video:/somewhere/back.mp4");
    EXPECT_EQ(both.cameras[1].direction, ar::CameraDirection::Front);
    EXPECT_EQ(both.cameras[1].source, "sequence");
    EXPECT_FALSE(both.cameras[1].hasTorch);

    const char* names[2] = {"VELORA_AR_CAMERA", "VELORA_AR_FRONT_CAMERA"};
    for (int i = 0; i < 2; ++i) {
        if (keep[i]) setenv(names[i], kept[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

}
