// Video frames as textures on the main display's context or, with Metal
// chosen, on the shell's Metal device: one frame's texture at a time, given
// back to the cache before the next is made; and the movie player's texture
// path over them.
#include "Classes/CVTextureCache.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/KovexView.h"
#include "Classes/VideoPlayer.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/quartz/RecordingMetal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Classes/ShellRenderingChoice.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
CMSampleBufferRef FrameOf(int width, int height, std::uint8_t blue)
{
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->imageBuffer = KovexCreatePixelBuffer(width, height);
    if (sample->imageBuffer)
        for (int row = 0; row < height; ++row)
            std::memset(sample->imageBuffer->data() + row * sample->imageBuffer->bytesPerRow(), blue,
                        static_cast<std::size_t>(width) * 4);
    return sample;
}

class CVTextureCacheTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        KovexSetCurrentEAGLContext(nullptr);
        KovexResetRenderingState();
        KovexRenderingView::InitializeForAPI(0);
    }
    void MakeMainDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(ChooseGLESWithMainDisplay());
        KovexSetCurrentEAGLContext(KovexGetMainDisplayEAGLContext());
    }
    // A one-second silent movie of 160 x 90 in the folder; empty
    // when it could not be made.
    static std::string MakeShortMovie(const TemporaryFolder& folder)
    {
        const std::string movie = folder.path() + "/short.mp4";
        TestVideoSpec spec;
        spec.seconds = 1;
        spec.tone = false;
        std::string why;
        const bool made = makeTestVideo(movie, spec, &why);
        EXPECT_TRUE(made) << why;
        return made ? movie : std::string();
    }
};

TEST_F(CVTextureCacheTest, FramesBecomeTexturesOneAtATime)
{
    MakeMainDisplay();
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    ASSERT_TRUE(sampling.cvTextureCache);
    EXPECT_EQ(sampling.cvTextureCache.gles->context(), KovexGetMainDisplayEAGLContext());
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), 0) << "before any frame";

    int width = 0, height = 0;
    const std::intptr_t first = SampleVideoFrame(&sampling, FrameOf(1280, 720, 10), &width, &height);
    EXPECT_NE(first, 0);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), first);
    EXPECT_FALSE(KovexIsCVTextureFlipped(sampling.cvTextureCacheTexture));
    // The first frame's texture went back and was flushed: the cache fills
    // it again instead of making a second.
    const std::intptr_t second = SampleVideoFrame(&sampling, FrameOf(1280, 720, 20), &width, &height);
    EXPECT_EQ(second, first);

    ReleaseVideoSampling(&sampling);
    EXPECT_FALSE(sampling.cvTextureCache);
    EXPECT_FALSE(sampling.cvTextureCacheTexture);
    EXPECT_FALSE(sampling.cvImageBuffer);
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), 0);
}

TEST_F(CVTextureCacheTest, WithoutTheMainDisplaysContextFramesKeepTheirImageOnly)
{
    CMVideoSampling sampling;
    testing::internal::CaptureStdout();
    InitVideoSampling(&sampling);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Error at CVOpenGLESTextureCacheCreate: ", 0), 0u) << printed;
    EXPECT_FALSE(sampling.cvTextureCache);
    int width = 0, height = 0;
    EXPECT_EQ(SampleVideoFrame(&sampling, FrameOf(16, 8, 1), &width, &height), 0);
    EXPECT_EQ(width, 16);
    EXPECT_TRUE(sampling.cvImageBuffer) << "readers of raw pixels still have the frame";
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), 0);
    EXPECT_FALSE(KovexCreatePixelBuffer(0, 4));
}
// With Metal chosen a frame becomes a BGRA texture of the Metal device,
// handed out as the texture object itself; the first frame's texture goes
// back and the cache is flushed before the second is made, so it is
// refilled rather than made again.
TEST_F(CVTextureCacheTest, WithMetalChosenFramesBecomeTexturesOfTheMetalDevice)
{
    RecordingMetal metal;
    ChooseMetal(metal);
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    ASSERT_TRUE(sampling.cvTextureCache.metal);
    EXPECT_FALSE(sampling.cvTextureCache.gles);
    EXPECT_EQ(sampling.cvTextureCache.metal->device(), metal.device());
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), 0) << "before any frame";

    int width = 0, height = 0;
    const std::intptr_t first = SampleVideoFrame(&sampling, FrameOf(1280, 720, 10), &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    const std::shared_ptr<MTLTexture> texture = GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(first, reinterpret_cast<std::intptr_t>(texture.get()));
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), first);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(texture->width(), 1280u);
    EXPECT_EQ(texture->height(), 720u);
    EXPECT_FALSE(KovexIsCVTextureFlipped(sampling.cvTextureCacheTexture));

    EXPECT_EQ(SampleVideoFrame(&sampling, FrameOf(1280, 720, 20), &width, &height), first);
    EXPECT_EQ(metal.device()->madeTextureCount(), 1u);
    std::uint8_t texel[4] = {};
    ASSERT_EQ(texture->getBytes(texel, 4, MTLRegion{{639, 359, 0}, {1, 1, 1}}, 0), nullptr);
    EXPECT_EQ(texel[0], 20) << "the second frame's bytes";
    EXPECT_TRUE(metal.device()->recorder().violations().empty());

    ReleaseVideoSampling(&sampling);
    EXPECT_FALSE(sampling.cvTextureCache);
    EXPECT_FALSE(sampling.cvTextureCacheTexture);
    EXPECT_FALSE(sampling.cvImageBuffer);
    EXPECT_EQ(CurrentVideoFrameTexture(&sampling), 0);
}

// Asking for the GL name of a frame's texture with Metal chosen is a
// programming error.
TEST_F(CVTextureCacheTest, AskingForAGLNameWithMetalChosenStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the shell runs threads
    RecordingMetal metal;
    ChooseMetal(metal);
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(KovexCVTextureRef()), "KovexSelectedRenderingAPI\\(\\) != apiMetal");
}

// The player's clock decides the frame: a texture once playing, the same
// one while the clock stands, none after the track's end.
TEST_F(CVTextureCacheTest, AMoviePlayedToTexturesFollowsThePlayersClock)
{
    TemporaryFolder folder("velora-video-texture");
    const std::string movie = MakeShortMovie(folder);
    ASSERT_FALSE(movie.empty());
    MakeMainDisplay();

    VirtualClock clock;
    auto player = VideoPlayer::init();
    EXPECT_FALSE(player->playToTexture()) << "not ready yet";
    ASSERT_TRUE(player->loadVideo(NSURL::fileURLWithPath(movie)));
    clock.advance(0.01);
    ASSERT_TRUE(player->readyToPlay());
    EXPECT_EQ(player->curFrameTexture(), 0) << "before playToTexture";
    ASSERT_TRUE(player->playToTexture());
    EXPECT_TRUE(player->isPlaying());

    clock.advance(0.2);
    const std::intptr_t texture = player->curFrameTexture();
    EXPECT_NE(texture, 0);
    EXPECT_EQ(player->videoSize().width, 160);
    EXPECT_EQ(player->videoSize().height, 90);
    EXPECT_EQ(player->curFrameTexture(), texture) << "the clock stood still";

    clock.advance(1.5);
    EXPECT_EQ(player->curFrameTexture(), 0) << "the track has ended";
    clock.advance(0.1);
    EXPECT_EQ(player->curFrameTexture(), 0);
    player->unloadPlayer();
    EXPECT_EQ(player->curFrameTexture(), 0);
}

// A movie played to textures again from its start after its player was
// taken back to zero: the frames the new reader decodes are new, though the
// last texture was made later in the movie.
TEST_F(CVTextureCacheTest, PlayingToTexturesAgainStartsTheFramesOver)
{
    TemporaryFolder folder("velora-video-texture");
    const std::string movie = MakeShortMovie(folder);
    ASSERT_FALSE(movie.empty());
    MakeMainDisplay();

    VirtualClock clock;
    auto player = VideoPlayer::init();
    ASSERT_TRUE(player->loadVideo(NSURL::fileURLWithPath(movie)));
    clock.advance(0.01);
    ASSERT_TRUE(player->playToTexture());
    clock.advance(0.6);
    ASSERT_NE(player->curFrameTexture(), 0);

    player->player()->seekToTime(kCMTimeZero);
    ASSERT_TRUE(player->playToTexture());
    clock.advance(0.1);
    EXPECT_NE(player->curFrameTexture(), 0) << "the first frames of the new reading";
    player->unloadPlayer();
}

// With Metal chosen the texture path hands out the Metal texture of the
// frame, at the movie's size.
TEST_F(CVTextureCacheTest, AMoviePlayedToTexturesWithMetalGivesMetalTextures)
{
    TemporaryFolder folder("velora-video-texture");
    const std::string movie = MakeShortMovie(folder);
    ASSERT_FALSE(movie.empty());
    RecordingMetal metal;
    ChooseMetal(metal);

    VirtualClock clock;
    auto player = VideoPlayer::init();
    ASSERT_TRUE(player->loadVideo(NSURL::fileURLWithPath(movie)));
    clock.advance(0.01);
    ASSERT_TRUE(player->readyToPlay());
    ASSERT_TRUE(player->playToTexture());
    clock.advance(0.2);
    const std::intptr_t texture = player->curFrameTexture();
    ASSERT_NE(texture, 0);
    const auto* made = reinterpret_cast<const MTLTexture*>(texture);
    EXPECT_EQ(made->width(), 160u);
    EXPECT_EQ(made->height(), 90u);
    EXPECT_EQ(made->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(metal.device()->madeTextureCount(), 1u);
    player->unloadPlayer();
    EXPECT_EQ(player->curFrameTexture(), 0);
}
} // namespace
