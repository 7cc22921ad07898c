#include "app/media/CustomVideoPlayerPlugin.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/KovexView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/gles/GLESReadback.h"
#include "platform/media/PreferredTransform.h"
#include "platform/quartz/RecordingMetal.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/service/WebService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kFramesPerSecond = 25;

// A bundle whose "Data/Raw" holds the pattern video (4 s, 25 fps, 160x90)
// and a second of it whose track matrix turns it upright (-90 degrees).
struct PluginMedia {
    TemporaryFolder folder{"velora-plugin"};
    std::string made;
    PluginMedia() {
        std::filesystem::create_directories(folder / "bundle/Data/Raw");
        std::string error;
        TestVideoSpec upright;  // recorded by a phone held upright
        upright.rotation = -90;
        upright.seconds = 1;
        if (!makeTestVideo(folder / "bundle/Data/Raw/pattern.mp4", TestVideoSpec{}, &error) ||
            !makeTestVideo(folder / "bundle/Data/Raw/rotated.mp4", upright, &error))
            made = error.empty() ? "the test video could not be made" : error;
    }
    static const PluginMedia& shared() {
        static PluginMedia media;
        return media;
    }
    std::string bundle() const { return folder / "bundle"; }
    std::string raw() const { return folder / "bundle/Data/Raw"; }
};

// A Metal texture's kept texels as a BGRA buffer; nullptr when it is not
// a BGRA texture of that size.
CVPixelBufferRef metalTextureBGRA(std::intptr_t texture, int width, int height) {
    // A GL name is a small number, never the address of an object.
    if (texture < 0x10000) return nullptr;
    const auto* made = reinterpret_cast<const MTLTexture*>(texture);
    if (made->pixelFormat() != MTLPixelFormatBGRA8Unorm || made->width() != std::size_t(width) ||
        made->height() != std::size_t(height))
        return nullptr;
    CVPixelBufferRef buffer;
    if (CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &buffer) != kCVReturnSuccess)
        return nullptr;
    const MTLRegion all{{0, 0, 0}, {std::size_t(width), std::size_t(height), 1}};
    if (made->getBytes(buffer->data(), buffer->bytesPerRow(), all, 0)) return nullptr;
    return buffer;
}

// A texture of the chosen API as a BGRA buffer (a GL texture read back
// through a framebuffer); nullptr when there is none of that size.
CVPixelBufferRef textureBGRA(std::intptr_t texture, int width, int height) {
    if (texture == 0) return nullptr;
    if (KovexSelectedRenderingAPI() == apiMetal) return metalTextureBGRA(texture, width, height);
    const RGBAImage image = gles::readTextureRGBA(static_cast<GLuint>(texture), width, height);
    if (image.width != width || image.height != height) return nullptr;
    CVPixelBufferRef buffer;
    if (CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &buffer) != kCVReturnSuccess)
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto rgba = image.pixel(x, y);
            std::uint8_t* p = buffer->data() + y * buffer->bytesPerRow() + x * 4;
            p[0] = rgba[2];
            p[1] = rgba[1];
            p[2] = rgba[0];
            p[3] = rgba[3];
        }
    return buffer;
}

// The frame number a texture carries.
int textureFrameNumber(std::intptr_t texture, int width, int height) {
    return texture == 0 ? -1 : patternFrameNumber(textureBGRA(texture, width, height));
}

class PluginTest : public ::testing::Test {
protected:
    // The shell chooses the API and renders on the main display's context,
    // which the texture cache lives on (with Metal chosen, the shell's Metal
    // device: there is no OpenGL ES context then).
    void chooseRenderingAPI(int api) {
        KovexResetRenderingState();
        iosVersionAtLeast70 = true;
        iosVersionAtLeast80 = api == apiMetal;
        if (api == apiMetal) metal.makeSystemDefault();
        ASSERT_EQ(KovexChooseRenderingAPI(&api, 1), api);
        KovexRenderingView::InitializeForAPI(api);
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        ASSERT_NE(main, nullptr);
        main->createWithWindowAndView(std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds()),
                                      KovexView::initFromMainScreen());
        KovexInitMainDisplayRendering();
        if (api == apiMetal) {
            ASSERT_EQ(KovexGetMetalDevice(), metal.device());
            return;
        }
        ASSERT_TRUE(KovexGetMainDisplayEAGLContext());
        ASSERT_TRUE(EAGLContext::setCurrentContext(KovexGetMainDisplayEAGLContext()));
    }
    void SetUp() override {
        ASSERT_TRUE(PluginMedia::shared().made.empty()) << PluginMedia::shared().made;
        NSBundle::setMainBundlePath(PluginMedia::shared().bundle());
        chooseRenderingAPI(3);
    }
    void TearDown() override {
        for (int slot = 0; slot < 8; ++slot) CustomVideoPlayerDestroy(slot);
        clock.settle();
        EAGLContext::setCurrentContext(nullptr);
        KovexResetRenderingState();
        KovexRenderingView::InitializeForAPI(0);
        NSBundle::setMainBundlePath("");
        if (service) service->stop();
    }
    // Loads the path into a new slot and waits until it is ready.
    int loadReady(const char* path) {
        const int slot = CustomVideoPlayerCreate();
        EXPECT_GE(slot, 0);
        CustomVideoPlayerLoad(slot, path);
        for (int i = 0; i < 50 && !CustomVideoPlayerIsReady(slot); ++i) clock.settle();
        EXPECT_TRUE(CustomVideoPlayerIsReady(slot)) << path;
        return slot;
    }
    int frameOf(int slot) {
        int width = 0, height = 0;
        CustomVideoPlayerGetVideoSize(slot, &width, &height);
        return textureFrameNumber(CustomVideoPlayerGetCurrentFrameTexture(slot), width, height);
    }
    std::string startService() {
        velora::service::ServiceOptions options;
        options.port = 0;
        options.mediaDir = PluginMedia::shared().raw();
        service = std::make_unique<velora::service::WebService>(options);
        std::string error;
        EXPECT_TRUE(service->start(error)) << error;
        return service->root();
    }

    VirtualClock clock;
    std::unique_ptr<velora::service::WebService> service;
    RecordingMetal metal;  // the device the shell finds when Metal is chosen
};

TEST_F(PluginTest, SlotsAreEightAndAnyCallOnAFreeNumberTakesIt) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CustomVideoPlayerCreate(), i);
    EXPECT_EQ(CustomVideoPlayerCreate(), -1);
    CustomVideoPlayerDestroy(3);
    EXPECT_EQ(CustomVideoPlayerCreate(), 3);
    for (int slot = 0; slot < 8; ++slot) CustomVideoPlayerDestroy(slot);

    // Out of range: the empty value, nothing written.
    for (const int slot : {8, -1}) {
        int width = 7, height = 9;
        CustomVideoPlayerGetVideoSize(slot, &width, &height);
        EXPECT_EQ(width, 7) << slot;
        EXPECT_EQ(height, 9) << slot;
        EXPECT_FALSE(CustomVideoPlayerIsReady(slot));
        EXPECT_FALSE(CustomVideoPlayerIsPlaying(slot));
        EXPECT_FALSE(CustomVideoPlayerIsFinished(slot));
        EXPECT_EQ(CustomVideoPlayerGetDuration(slot), 0.0f);
        EXPECT_EQ(CustomVideoPlayerGetCurrentTime(slot), 0.0f);
        EXPECT_EQ(CustomVideoPlayerGetCurrentFrameTexture(slot), 0);
        CustomVideoPlayerPlay(slot);  // ignored
    }
    EXPECT_EQ(CustomVideoPlayerCreate(), 0) << "no out-of-range call took a slot";

    // A free number is taken by a query too, which answers as a new player.
    EXPECT_FALSE(CustomVideoPlayerIsReady(1));
    int width = 7, height = 9;
    CustomVideoPlayerGetVideoSize(2, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(CustomVideoPlayerIsFinished(4));
    EXPECT_EQ(CustomVideoPlayerCreate(), 3);
    EXPECT_EQ(CustomVideoPlayerCreate(), 5);
    for (int slot = 0; slot < 8; ++slot) CustomVideoPlayerDestroy(slot);
}

TEST_F(PluginTest, PathsMapToTheBundlesRawFolderOrStandAsURLs) {
    const std::string raw = "file://" + PluginMedia::shared().raw();
    struct Case {
        const char* path;
        std::string url;  // empty: refused
    };
    const Case cases[] = {
        {"pattern.mp4", raw + "/pattern.mp4"},
        {"clips/a.mp4", raw + "/clips/a.mp4"},
        {"http://127.0.0.1/media/a.mp4", "http://127.0.0.1/media/a.mp4"},
        {"../secret.mp4", ""},
        {"clips/../../x.mp4", ""},
        {"/../x.mp4", ""},
        // Joined to the folder as they stand, so they stay inside it.
        {"/clips/a.mp4", raw + "//clips/a.mp4"},
        {"", raw + "/"},
    };
    for (const Case& c : cases) {
        const auto url = CustomVideoPlayerMakeURL(c.path);
        EXPECT_EQ(url ? url->absoluteString() : std::string(), c.url) << c.path;
        EXPECT_TRUE(CustomVideoPlayerCanPlayToTexture(c.path));
    }
    // A refused path never becomes ready; a leading slash still names the
    // file in the folder.
    const int slot = CustomVideoPlayerCreate();
    CustomVideoPlayerLoad(slot, "../pattern.mp4");
    clock.settle();
    EXPECT_FALSE(CustomVideoPlayerIsReady(slot));
    loadReady("/pattern.mp4");
}

struct TextureCase {
    int api;
};

class PluginTextureTest : public PluginTest, public ::testing::WithParamInterface<TextureCase> {};

// A file plays to a texture whose frame follows the player's clock: the
// first frame later than the player's time.
TEST_P(PluginTextureTest, FileVideoPlaysToATextureInStepWithTheClock) {
    chooseRenderingAPI(GetParam().api);
    const int slot = loadReady("pattern.mp4");
    EXPECT_NEAR(CustomVideoPlayerGetDuration(slot), 4.0f, 0.05f);
    int width = 0, height = 0;
    CustomVideoPlayerGetVideoSize(slot, &width, &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 90);
    CustomVideoPlayerPlay(slot);
    EXPECT_TRUE(CustomVideoPlayerIsPlaying(slot));
    EXPECT_EQ(CustomVideoPlayerGetCurrentTime(slot), 0.0f);  // no fetch yet

    double t = 0;
    for (const double step : {0.5, 0.02, 0.5, 1.0}) {
        clock.advance(step);
        t += step;
        EXPECT_EQ(frameOf(slot), static_cast<int>(std::floor(t * kFramesPerSecond + 1e-6)) + 1) << t;
        EXPECT_NEAR(CustomVideoPlayerGetCurrentTime(slot), t, 1e-3);
    }
    // The time has not moved: the same texture, no new frame.
    const std::intptr_t texture = CustomVideoPlayerGetCurrentFrameTexture(slot);
    EXPECT_EQ(CustomVideoPlayerGetCurrentFrameTexture(slot), texture);

    CustomVideoPlayerSeekTo(slot, 2.7f);
    clock.advance(0.001);
    EXPECT_EQ(frameOf(slot), 76);  // the nearest second, 3 s, then the first frame after it
    EXPECT_NEAR(CustomVideoPlayerGetCurrentTime(slot), 3.001, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Apis, PluginTextureTest, ::testing::Values(TextureCase{2}, TextureCase{3}, TextureCase{4}),
                         [](const auto& info) {
                             return info.param.api == apiMetal ? std::string("Metal")
                                                               : "GLES" + std::to_string(info.param.api);
                         });

// A network video through the stand-in service: the frame at or before the
// player's time, on both upload paths.
TEST_P(PluginTextureTest, NetworkVideoPlaysTheSameFrames) {
    chooseRenderingAPI(GetParam().api);
    const std::string url = startService() + "media/pattern.mp4";
    const int slot = loadReady(url.c_str());
    CustomVideoPlayerPlay(slot);
    double t = 0;
    for (const double step : {0.5, 0.03, 1.0}) {
        clock.advance(step);
        t += step;
        EXPECT_EQ(frameOf(slot), static_cast<int>(std::floor(t * kFramesPerSecond + 1e-6))) << t;
    }
    CustomVideoPlayerSeekTo(slot, 2.6f);  // the nearest second, 3 s
    clock.advance(0.001);
    EXPECT_EQ(frameOf(slot), 75);
}

// A video whose track matrix turns it upright gives upright textures of
// the turned size, from a file and from the network alike.
TEST_P(PluginTextureTest, ARotatedVideoBecomesAnUprightTexture) {
    chooseRenderingAPI(GetParam().api);
    const std::string url = startService() + "media/rotated.mp4";
    for (const std::string& path : {std::string("rotated.mp4"), url}) {
        SCOPED_TRACE(path);
        const int slot = loadReady(path.c_str());
        int width = 0, height = 0;
        CustomVideoPlayerGetVideoSize(slot, &width, &height);
        EXPECT_EQ(width, 90);
        EXPECT_EQ(height, 160);
        CustomVideoPlayerPlay(slot);
        clock.advance(0.5);
        const std::intptr_t texture = CustomVideoPlayerGetCurrentFrameTexture(slot);
        CustomVideoPlayerGetVideoSize(slot, &width, &height);
        ASSERT_EQ(width, 90);
        ASSERT_EQ(height, 160);
        const CVPixelBufferRef shown = textureBGRA(texture, width, height);
        ASSERT_TRUE(shown);
        // Turned back the other way, the frame's bands read again.
        const CVPixelBufferRef stored = CVPixelBufferOrientedForDisplay(shown, {0, -1, 1, 0, 0, 0});
        EXPECT_GE(patternFrameNumber(stored), 11);
        CustomVideoPlayerDestroy(slot);
    }
}

TEST_F(PluginTest, EndsFinishOrLoopAndPauseVRvideoLeavesNothingReady) {
    const int once = loadReady("pattern.mp4");
    const int looping = loadReady("pattern.mp4");
    CustomVideoPlayerSetLoop(looping, true);
    CustomVideoPlayerPlay(once);
    CustomVideoPlayerPlay(looping);
    for (int i = 0; i < 10; ++i) {
        clock.advance(0.5);
        CustomVideoPlayerGetCurrentFrameTexture(once);
        CustomVideoPlayerGetCurrentFrameTexture(looping);
    }
    EXPECT_TRUE(CustomVideoPlayerIsFinished(once));
    EXPECT_FALSE(CustomVideoPlayerIsPlaying(once));
    EXPECT_FALSE(CustomVideoPlayerIsFinished(looping));
    EXPECT_TRUE(CustomVideoPlayerIsPlaying(looping));
    // Played again: no longer finished.
    CustomVideoPlayerSeekTo(once, 0);
    CustomVideoPlayerPlay(once);
    EXPECT_FALSE(CustomVideoPlayerIsFinished(once));

    NSNotificationCenter::defaultCenter()->postNotificationName(kPauseVRvideoNotification, nullptr);
    for (const int slot : {once, looping}) {
        EXPECT_FALSE(CustomVideoPlayerIsPlaying(slot));
        EXPECT_FALSE(CustomVideoPlayerIsReady(slot));  // the player is gone
    }
    CustomVideoPlayerResume(looping);
    EXPECT_FALSE(CustomVideoPlayerIsPlaying(looping));
    // Loading again brings it back.
    CustomVideoPlayerLoad(looping, "pattern.mp4");
    for (int i = 0; i < 50 && !CustomVideoPlayerIsReady(looping); ++i) clock.settle();
    EXPECT_TRUE(CustomVideoPlayerIsReady(looping));
    CustomVideoPlayerPlay(looping);
    EXPECT_TRUE(CustomVideoPlayerIsPlaying(looping));
}

TEST_F(PluginTest, VolumeNeedsAReadyPlayerAndMixesEveryAudioTrack) {
    auto player = CustomVideoPlayer::create();
    EXPECT_FALSE(player->setAudioVolume(0.5f));
    EXPECT_FALSE(player->loadVideo(NSURL::URLWithString("ftp://127.0.0.1/x.mp4")));
    EXPECT_FALSE(player->readyToPlay());
    ASSERT_TRUE(player->loadVideo(NSURL::fileURLWithPath(PluginMedia::shared().raw() + "/pattern.mp4")));
    for (int i = 0; i < 50 && !player->readyToPlay(); ++i) clock.settle();
    ASSERT_TRUE(player->setAudioVolume(0.25f));
    const auto& mix = player->playerItem()->audioMix();
    ASSERT_TRUE(mix);
    const auto audio = player->playerItem()->asset()->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_FLOAT_EQ(mix->volumeOfTrackAtTime(audio[0]->trackID(), kCMTimeZero), 0.25f);
}

}  // namespace
