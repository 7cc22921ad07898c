// The AR scene's level booted by the player, graphics on llvmpipe, the
// kit's camera on its generated sequence, which loops: the target is found
// at frame 10, lost after frame 99 and found again at frame 130. The
// scripted plugin behaves as the device's does: a load becomes ready a few
// frames later, each load's frames are GL textures of its own, and an
// unload deletes them. Every frame the target is tracked, the video
// surface shows a frame of the video, or before the load's first frame its
// untextured white as at the first find; never black (the frame of an
// unloaded video).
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
#include "tools/make-engine-data/ArSceneLevel.h"

namespace AppScripts::Testing
{
namespace
{
struct Rgb
{
    int r, g, b;
};

const std::array<Rgb, 3> kVideoColours{{{255, 0, 255}, {0, 255, 255}, {255, 255, 0}}};
constexpr int kVideoSize = 16;

// The device's plugin as the scene sees it: a load is ready kReadyAfter
// frames later with textures of its own; an unload deletes them.
class DevicelikePlugin
{
public:
    static constexpr int kReadyAfter = 2;

    // Before each frame of the player.
    void Advance()
    {
        ScriptedVideoPlugin& plugin = ScriptedVideoPlugin::Get();
        ScriptedSlot& slot = plugin.slots[0];
        const size_t unloads = plugin.CallsOf("Unload").size();
        if (unloads != m_Unloads)
        {
            m_Unloads = unloads;
            Delete();
        }
        const size_t loads = plugin.CallsOf("Load").size();
        if (loads != m_Loads)
        {
            m_Loads = loads;
            Delete();
            m_FramesSinceLoad = 0;
        }
        if (!slot.loaded.empty() && !slot.ready && ++m_FramesSinceLoad > kReadyAfter)
        {
            for (const Rgb& colour : kVideoColours)
                m_Textures.push_back(SolidTexture(colour.r, colour.g, colour.b, kVideoSize));
            slot.ready = slot.playing = true;
            slot.width = slot.height = kVideoSize;
        }
        slot.frameTexture = m_Textures.empty() ? 0 : intptr_t(m_Textures[m_Frame++ % m_Textures.size()]);
    }
    void Delete()
    {
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
        m_Textures.clear();
        ScriptedVideoPlugin::Get().slots[0].frameTexture = 0;
    }

private:
    std::vector<GLuint> m_Textures;
    size_t m_Loads = 0, m_Unloads = 0;
    int m_FramesSinceLoad = 0;
    size_t m_Frame = 0;
};

class ArSceneFoundAgainGLESTest : public BootedArSceneTest
{
protected:
    ArSceneFoundAgainGLESTest() : BootedArSceneTest("ar-scene-found-again") {}

    void TearDown() override
    {
        m_Plugin.Delete();
        BootedArSceneTest::TearDown();
    }

    DevicelikePlugin m_Plugin;
};

TEST_F(ArSceneFoundAgainGLESTest, ATargetFoundAgainShowsAFrameOfItsVideoNeverBlack)
{
    const ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar::SequenceSettings{});
    const int width = sequence.settings().width, height = sequence.settings().height;
    auto near = [](const Rgb& a, const Rgb& b)
    { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; };
    int finds = 0, foundAt = -1, videoAt = -1;
    std::vector<int> framesToVideo;
    bool wasTracked = false;
    for (int frame = 0; frame < 170; ++frame)
    {
        m_Plugin.Advance();
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
        const std::vector<uint8_t> pixels = DrawArCamera(width, height);
        ASSERT_EQ(pixels.size(), size_t(width) * height * 4) << "the AR camera drew frame " << frame;
        ar::Trackable* target = ar::sharedSession().stateManager().trackable(ArSceneTargetName());
        ASSERT_NE(target, nullptr);
        const bool tracked =
            target->status() == ar::TrackingStatus::Detected || target->status() == ar::TrackingStatus::Tracked;
        if (tracked && !wasTracked)
        {
            ++finds;
            foundAt = frame;
            videoAt = -1;
        }
        wasTracked = tracked;
        if (!tracked)
            continue;
        const int shown = int(ar::sharedSession().cameraDevice().frameCount()) - 1;
        const auto corners = sequence.trueCorners(shown % sequence.settings().frameCount);
        double cx = 0, cy = 0;
        for (const ar::Point2& p : corners)
        {
            cx += p.x / 4;
            cy += p.y / 4;
        }
        const int px = std::clamp(int(std::lround(cx)), 0, width - 1);
        const int py = std::clamp(int(std::lround(cy)), 0, height - 1);
        const uint8_t* p = &pixels[(size_t(height - 1 - py) * size_t(width) + size_t(px)) * 4];
        const Rgb surface{p[0], p[1], p[2]};
        const bool showsVideo = std::any_of(kVideoColours.begin(), kVideoColours.end(),
                                            [&](const Rgb& colour) { return near(surface, colour); });
        // Until the load's first frame the surface shows as untextured
        // (white), as at the very first find; then only the video.
        if (videoAt < 0 && showsVideo)
        {
            videoAt = frame;
            framesToVideo.push_back(frame - foundAt);
        }
        if (videoAt >= 0)
            EXPECT_TRUE(showsVideo) << "find " << finds << ", frame " << frame << ": " << surface.r << " " << surface.g
                                    << " " << surface.b << ", not the video";
        else
            EXPECT_TRUE(near(surface, Rgb{255, 255, 255}))
                << "find " << finds << ", frame " << frame << ": " << surface.r << " " << surface.g << " " << surface.b
                << " before the video's first frame";
    }
    EXPECT_EQ(finds, 2) << "found, lost and found again";
    ASSERT_EQ(framesToVideo.size(), 2u) << "the video showed after each find";
    EXPECT_EQ(framesToVideo[1], framesToVideo[0]) << "found again, the video shows as soon as at the first find";
}
}
}
