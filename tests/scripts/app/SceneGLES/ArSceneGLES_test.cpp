// The AR scene's level booted by the player as the shell boots it, graphics
// on llvmpipe (OpenGL ES), the scene's real assembly and the device's AR kit
// (its camera a generated sequence showing the kit's target from frame 10
// to 99). Each frame the AR camera draws into a target of the device, read
// back: the camera's picture fills it, and on every tracked frame the
// video surface's drawn edges pass within 3 % of the frame's width of the
// target's true corners; the video's frames (GL textures the scripted
// plugin hands out, a new colour every frame) advance on it; every camera
// frame is copied through one texel array, let go with the scene. One
// tracked frame is written as the screen ar-scene-found.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Player/Loop/PlayerLoop.h"
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/Session.h"
#include "platform/ar/TargetPicture.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/gles/GLES.h"
#include "scripts/app/ArSceneSurfaces.h"
#include "tests/scripts/app/SceneGLES/ArCameraDrawing.h"
#include "tests/scripts/app/SceneGLES/BootedArSceneTest.h"
#include "tests/scripts/app/ScriptedVideoPlugin.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tools/make-engine-data/ArSceneLevel.h"

namespace AppScripts::Testing
{
namespace
{
struct Rgb
{
    int r, g, b;
};

// The video's frames: solid colours, one texture each, cycled.
const std::array<Rgb, 3> kVideoColours{{{255, 0, 255}, {0, 255, 255}, {255, 255, 0}}};
constexpr int kVideoSize = 16;

class ArSceneGLESTest : public BootedArSceneTest
{
protected:
    ArSceneGLESTest() : BootedArSceneTest("ar-scene-gles") {}

    void TearDown() override
    {
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
        BootedArSceneTest::TearDown();
    }
    void AfterPlayerCleanup() override
    {
        EXPECT_EQ(CameraPictureTexels(), nullptr) << "the camera's behaviour let go of the frames' texels";
    }

    std::vector<GLuint> m_Textures;
};

TEST_F(ArSceneGLESTest, TheCameraPictureFillsTheFrameAndTheVideoPlaysOnTheTrackedTarget)
{
    for (const Rgb& colour : kVideoColours)
        m_Textures.push_back(SolidTexture(colour.r, colour.g, colour.b, kVideoSize));
    const ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar::SequenceSettings{});
    const int width = sequence.settings().width, height = sequence.settings().height;
    const double tolerance = 0.03 * width;
    ScriptedVideoPlugin& plugin = ScriptedVideoPlugin::Get();
    int trackedFrames = 0, videoFramesSeen = 0, firstVideoFrame = -1;
    bool screenWritten = false;
    ZarvikArray* texels = nullptr;
    int texelArrays = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        ScriptedSlot& slot = plugin.slots[0];
        if (!slot.loaded.empty() && !slot.ready)
        {
            slot.ready = slot.playing = true;
            slot.width = slot.height = kVideoSize;
        }
        const size_t videoFrame = size_t(frame) % kVideoColours.size();
        slot.frameTexture = intptr_t(m_Textures[videoFrame]);
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
        if (ZarvikArray* now = CameraPictureTexels(); now != nullptr && now != texels)
        {
            texels = now;
            ++texelArrays;
        }
        const std::vector<uint8_t> pixels = DrawArCamera(width, height);
        ASSERT_EQ(pixels.size(), size_t(width) * height * 4) << "the AR camera drew frame " << frame;
        auto at = [&](double x, double yFromTop)
        {
            const int px = std::clamp(int(std::lround(x)), 0, width - 1);
            const int py = std::clamp(int(std::lround(yFromTop)), 0, height - 1);
            const uint8_t* p = &pixels[(size_t(height - 1 - py) * size_t(width) + size_t(px)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        auto near = [](const Rgb& a, const Rgb& b)
        { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; };
        const int shown = int(ar::sharedSession().cameraDevice().frameCount()) - 1;
        const ar::Image camera = sequence.render(shown);
        // The camera's picture: a corner of the frame, away from the target.
        const uint8_t* corner = &camera.bgra[(size_t(4) * size_t(width) + 4) * 4];
        EXPECT_TRUE(near(at(4, 4), Rgb{corner[2], corner[1], corner[0]})) << "frame " << frame;

        ar::Trackable* target = ar::sharedSession().stateManager().trackable(ArSceneTargetName());
        ASSERT_NE(target, nullptr);
        if (target->status() != ar::TrackingStatus::Detected && target->status() != ar::TrackingStatus::Tracked)
            continue;
        ++trackedFrames;
        const Rgb video = kVideoColours[videoFrame];
        const auto truth = sequence.trueCorners(shown);
        double cx = 0, cy = 0;
        for (const ar::Point2& p : truth)
        {
            cx += p.x / 4;
            cy += p.y / 4;
        }
        if (!screenWritten && shown >= 50)
        {
            WriteScreenPNG(pixels, width, height, "ar-scene-found.png");
            screenWritten = true;
        }
        // The surface shows white until the plugin's first frame, then the
        // video's current frame; each drawn corner is within the tolerance:
        // covered just inside it, uncovered just outside.
        const Rgb surface = at(cx, cy);
        const bool showsVideo = near(surface, video);
        ASSERT_TRUE(showsVideo || near(surface, Rgb{255, 255, 255})) << "frame " << shown;
        if (showsVideo && firstVideoFrame < 0)
            firstVideoFrame = shown;
        if (firstVideoFrame >= 0)
        {
            EXPECT_TRUE(showsVideo) << "frame " << shown << ": the video's frame did not advance";
            ++videoFramesSeen;
        }
        for (size_t k = 0; k < truth.size(); ++k)
        {
            const double dx = cx - truth[k].x, dy = cy - truth[k].y;
            const double length = std::hypot(dx, dy);
            const double ux = dx / length, uy = dy / length;
            EXPECT_TRUE(near(at(truth[k].x + ux * tolerance, truth[k].y + uy * tolerance), surface))
                << "frame " << shown << ": corner " << k << " drawn short of the target's corner";
            EXPECT_FALSE(near(at(truth[k].x - ux * tolerance, truth[k].y - uy * tolerance), surface))
                << "frame " << shown << ": corner " << k << " drawn beyond the target's corner";
        }
    }
    EXPECT_GT(trackedFrames, 70) << "tracked over most of the target's 90 frames in view";
    EXPECT_GE(firstVideoFrame, 10);
    EXPECT_LE(firstVideoFrame, 14) << "the video shows within a few frames of the target's finding";
    EXPECT_TRUE(screenWritten);
    EXPECT_EQ(texelArrays, 1) << "every camera frame went through the one texel array";
    std::printf("%d tracked frames drawn; the video's frames from frame %d on, %d frames\n", trackedFrames,
                firstVideoFrame, videoFramesSeen);
}
}
}
