// The AR scene's level as make-engine-data writes it (here as the first
// level, with a data set of the test's own), booted by the player with the scene's real assembly and the device's AR
// kit (its camera a generated sequence showing the kit's target from frame
// 10 to 99): the AR camera behaviour starts the kit with the level's data
// set, the target's handler (on the target's object beside its kit
// behaviour) plays the pack's video on the scene's player through the
// scripted plugin once the tracker finds the target, the target's object
// follows its pose, and the player is unloaded once it is lost. The stored
// fields and references between the behaviours load from the file. What the
// level draws: the AR camera's object gets its camera, the camera's
// picture behind the scene and the target's video surface, whose corners
// the camera projects onto the picture's true corners.
#include "tests/scripts/app/Scene/ArSceneLevelFixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace AppScripts::Testing
{
namespace
{

// The surface's corners seen by the engine's camera, in the frame's pixels
// (rows from the top), in the order of the picture's true corners.
std::array<ar::Point2, 4> SurfaceCornersInFrame(KovexEngine::Camera* camera, KovexEngine::GameObject* surface,
                                                int frameWidth, int frameHeight)
{
    using namespace KovexEngine;
    auto* filter = GameObject_GetComponentT<KovexEngine::MeshFilter>(surface);
    ZarvikArray* vertices = Mesh_get_vertices(MeshFilter_get_sharedMesh(filter, nullptr), nullptr);
    KovexEngine::Transform* transform = GameObject_get_transform(surface, nullptr);
    // The surface's vertices: bottom-left, top-left, top-right, bottom-right.
    constexpr int kTrueCornerOf[4] = {3, 0, 1, 2};
    std::array<ar::Point2, 4> corners{};
    for (int i = 0; i < 4 && i < zarvik_array_length32(vertices); ++i)
    {
        const KovexEngine::Vector3 world =
            Transform_TransformPoint(transform, zarvik::ArrayAt<KovexEngine::Vector3>(vertices, i), nullptr);
        // A pinhole of the camera's vertical field of view over the frame.
        const KovexEngine::Vector3 local =
            Transform_InverseTransformPoint(Component_get_transform(camera, nullptr), world, nullptr);
        const double focal = 0.5 * frameHeight / std::tan(0.5 * Camera_get_fieldOfView(camera, nullptr) * M_PI / 180.0);
        corners[size_t(kTrueCornerOf[i])] = {0.5 * frameWidth + focal * local.x / local.z,
                                             0.5 * frameHeight - focal * local.y / local.z};
    }
    return corners;
}

TEST_F(ArSceneLevelTest, TheTrackedTargetPlaysItsVideoOnTheScenesPlayerAndFollowsItsPose)
{
    using namespace KovexEngine;
    const ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar::SequenceSettings{});
    const ar::SequenceSettings& settings = sequence.settings();
    int trackedFrames = 0;
    double worstCorner = 0;
    ScriptedVideoPlugin& plugin = ScriptedVideoPlugin::Get();
    const std::string url = "file://" + m_Folder + "/" + kArSceneTargetVideo;
    int loadedAt = -1, unloadedAt = -1;
    bool movedWhileTracked = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
        ScriptedSlot& slot = plugin.slots[0];
        if (!slot.loaded.empty() && !slot.ready)
        {
            slot.ready = true;
            slot.width = 320;
            slot.height = 240;
        }
        if (loadedAt < 0 && !plugin.CallsOf("Load").empty())
            loadedAt = frame;
        if (loadedAt >= 0 && unloadedAt < 0 && slot.loaded.empty() && frame > loadedAt)
            unloadedAt = frame;
        if (loadedAt >= 0 && unloadedAt < 0)
        {
            auto* target = KovexEngine::Object_FindObjectOfTypeT<ImageTargetBehaviourObject>();
            ASSERT_NE(target, nullptr);
            const KovexEngine::Vector3 position =
                KovexEngine::Transform_get_position(KovexEngine::Component_get_transform(target, nullptr), nullptr);
            movedWhileTracked = movedWhileTracked || position.z > 0.05f;
        }

        // What the level draws: the camera is the kit's, the video surface
        // lies on the target's picture in every frame it is found in.
        auto* arCamera = Object_FindObjectOfTypeT<ArCameraBehaviourObject>();
        ASSERT_NE(arCamera, nullptr);
        KovexEngine::Camera* camera = Component_GetComponentT<KovexEngine::Camera>(arCamera);
        ASSERT_NE(camera, nullptr) << "the AR camera's object has its camera";
        const int shown = int(ar::sharedSession().cameraDevice().frameCount()) - 1;
        auto* handler = Object_FindObjectOfTypeT<VideoTrackableHandlerObject>();
        ASSERT_NE(handler, nullptr);
        if (!IsTrackedNow())
            continue;
        ASSERT_NE(handler->videoSurface, nullptr) << "the target carries its video surface";
        ++trackedFrames;
        const auto drawn = SurfaceCornersInFrame(camera, handler->videoSurface, settings.width, settings.height);
        const auto truth = sequence.trueCorners(shown);
        for (int k = 0; k < 4; ++k)
        {
            const double off =
                std::hypot(drawn[size_t(k)].x - truth[size_t(k)].x, drawn[size_t(k)].y - truth[size_t(k)].y);
            worstCorner = std::max(worstCorner, off);
            EXPECT_LE(off, 0.03 * settings.width) << "frame " << shown << ", corner " << k;
        }
        auto* surfaceRenderer = GameObject_GetComponentT<KovexEngine::Renderer>(handler->videoSurface);
        ASSERT_NE(surfaceRenderer, nullptr);
        auto* nativeRenderer = ScriptingObjectToObject<::Renderer>(surfaceRenderer);
        ASSERT_NE(nativeRenderer, nullptr);
        EXPECT_TRUE(nativeRenderer->GetEnabled()) << "shown while tracked";
    }
    ASSERT_EQ(plugin.CallsOf("Create").size(), 1u) << "the player's Start took a slot";
    ASSERT_GE(loadedAt, 10) << "loaded only once the target shows";
    EXPECT_LT(loadedAt, 20) << "found within 10 frames of its appearance";
    EXPECT_EQ(plugin.CallsOf("Load")[0], "Load 0 " + url);
    EXPECT_FALSE(plugin.CallsOf("Play").empty());
    EXPECT_EQ(plugin.slots[0].loop, false) << "the handler plays the target's video once";
    EXPECT_TRUE(movedWhileTracked) << "the target's object sits in front of the AR camera";
    ASSERT_GT(unloadedAt, 99);
    EXPECT_LE(unloadedAt, 104) << "lost within 5 frames after it leaves";
    EXPECT_GT(trackedFrames, 70) << "tracked over most of the target's 90 frames in view";
    std::printf("loaded at frame %d, unloaded at frame %d; %d tracked frames, the surface's worst corner %.2f px "
                "of %d\n",
                loadedAt, unloadedAt, trackedFrames, worstCorner, settings.width);
}
}
}
