// The scene's scripts over the device's AR kit with its real tracker: a
// target's video handler and the player, driven frame by frame through a
// generated 120-frame camera sequence that shows the kit's target from
// frame 10 to 99. The handler hears found within 10 frames of the target's
// appearance and lost within 5 frames after it leaves; on every tracked
// frame the surface's corners, placed by the target's pose, project within
// 3 % of the frame's width of the picture's true corners; while found the
// player plays and every frame's texture reaches the surface; afterwards
// the player is idle. The options menu's camera change falls back to the
// back camera on a kit without a front one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/ArSessionKit.h"
#include "scripts/app/TrackableHandlers.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingGui.h"

namespace AppScripts::Testing
{
namespace
{
class OneTarget : public TargetObjectHost
{
public:
    OneTarget(TrackableBehaviourPort& trackable, Object* surfaceRenderer)
        : m_Trackable(trackable), m_Renderer(surfaceRenderer)
    {
    }
    TrackableBehaviourPort* OwnTrackable() override { return &m_Trackable; }
    TargetVideoPlayback* FindScenePlayer() override { return nullptr; }
    std::vector<TargetPart> ChildRenderers() override { return {{m_Renderer, kVideoObjectName}}; }
    std::vector<TargetPart> ChildColliders() override { return {}; }
    void SetEnabled(Object*, bool on) override { surfaceShown = on; }
    bool surfaceShown = true;

private:
    TrackableBehaviourPort& m_Trackable;
    Object* m_Renderer;
};

// The plugin as a real one behaves between frames: a loaded video is ready
// at the next frame, plays once asked, and each frame has a new picture.
void AdvanceScriptedPlayer(ScriptedSlot& slot, int frame)
{
    if (slot.loaded.empty())
        return;
    if (!slot.ready)
    {
        slot.ready = true;
        slot.width = 320;
        slot.height = 240;
        slot.duration = 10;
        return;
    }
    if (!ScriptedVideoPlugin::Get().CallsOf("Play").empty())
        slot.playing = true;
    slot.frameTexture = 1000 + frame;
    slot.currentTime += 1.0f / 30;
}

class ArSessionSceneTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        folder = MakeTemporaryFolder("ar-session");
        dataSet = ar_test::writeSeedDataSet(folder, std::string(kFirstDataSetName) + ".dat", {ar::kBuiltInTargetSeed});
        ASSERT_FALSE(dataSet.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string dataSet;
    const std::string targetName = "target" + std::to_string(ar::kBuiltInTargetSeed);
};

TEST_F(ArSessionSceneTest, TheTargetsVideoPlaysWhileTheTrackerFindsItInTheCameraFrames)
{
    const ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar::SequenceSettings{});
    ar::Session session(ar_test::sequenceCamera(sequence));
    ASSERT_TRUE(session.initialize({ar::CameraDirection::Back, {dataSet}}));
    SessionKit kit(session);

    FakeVideoScene scene;
    scene.files.insert("/pack/song.mp4");
    TargetVideoPlayback player(scene);
    player.Start();
    Object* surface = scene.objects.Make("surface");
    scene.surfaces[surface].hasRenderer = true;
    OneTarget target(kit.Trackable(targetName), scene.objects.Make("surface renderer"));
    TargetVideoTrackableHandler handler(target);
    handler.videoPlayback = &player;
    handler.videoName = "song.mp4";
    handler.videoSurface = surface;
    handler.Start();
    EXPECT_FALSE(handler.isTracked);
    EXPECT_FALSE(target.surfaceShown) << "the registration's answer is lost";

    const ar::SequenceSettings& settings = sequence.settings();
    int foundAt = -1, lostAt = -1;
    size_t texturesWhileFound = 0;
    double worstCorner = 0;
    for (int frame = 0; frame < settings.frameCount; ++frame)
    {
        ASSERT_TRUE(session.update()) << frame;
        AdvanceScriptedPlayer(Plugin().slots[0], frame);
        const size_t updatesBefore = scene.updates.size();
        // A player that was playing shows this frame's picture in this update.
        const bool wasPlaying = player.GetState() == VideoState::Playing;
        player.Update();
        if (handler.isTracked && foundAt < 0)
            foundAt = frame;
        if (!handler.isTracked && foundAt >= 0 && lostAt < 0)
            lostAt = frame;
        if (handler.isTracked && wasPlaying)
        {
            ASSERT_EQ(scene.updates.size(), updatesBefore + 1) << frame << ": the frame's picture reaches the texture";
            EXPECT_EQ(scene.updates.back(), "texture 1 <- " + std::to_string(1000 + frame));
            ++texturesWhileFound;
        }
        if (handler.isTracked)
        {
            // The surface lies on the target's picture: its corners, placed
            // by the target's pose, fall on the picture's true corners.
            const ar::Trackable* trackable = kit.Trackable(targetName).Find();
            ASSERT_NE(trackable, nullptr);
            const auto corners = ar::targetCorners(trackable->width(), trackable->heightOverWidth());
            const auto truth = sequence.trueCorners(frame);
            double worst = 0;
            for (size_t k = 0; k < 4; ++k)
            {
                ar::Point2 pixel;
                ASSERT_TRUE(ar::projectToFrame(sequence.intrinsics(), trackable->pose().apply(corners[k]), pixel))
                    << frame;
                worst = std::max(worst, std::hypot(pixel.x - truth[k].x, pixel.y - truth[k].y));
            }
            EXPECT_LE(worst, 0.03 * settings.width) << frame << ": a corner is " << worst << " px off";
            worstCorner = std::max(worstCorner, worst);
        }
        if (frame > settings.firstVisibleFrame && frame < settings.lastVisibleFrame && foundAt >= 0 && lostAt < 0)
        {
            EXPECT_TRUE(target.surfaceShown) << frame;
        }
    }
    ASSERT_GE(foundAt, settings.firstVisibleFrame) << "not found before it shows";
    EXPECT_LT(foundAt, settings.firstVisibleFrame + 10);
    ASSERT_GT(lostAt, settings.lastVisibleFrame);
    EXPECT_LE(lostAt, settings.lastVisibleFrame + 5);
    EXPECT_GT(texturesWhileFound, 60u) << "the video played on the surface for most of the tracked frames";
    // Lost, the video is unloaded and the plugin's frames with it: the
    // surface lets go of the texture over them, which the player keeps
    // until its next load.
    EXPECT_EQ(scene.surfaces[surface].rendererTexture, nullptr);
    EXPECT_EQ(FakeObjects::NameOf(player.videoTexture), "texture 1");
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    EXPECT_EQ(player.videoPath, "");
    EXPECT_FALSE(target.surfaceShown);
    std::printf("found at frame %d (in view from %d), lost at frame %d (out of view after %d); the surface's corners "
                "at most %.2f px (%.2f %% of the width) off\n",
                foundAt, settings.firstVisibleFrame, lostAt, settings.lastVisibleFrame, worstCorner,
                100.0 * worstCorner / settings.width);
}

TEST_F(ArSessionSceneTest, TheOptionsMenuFallsBackToTheBackCameraOnAKitWithoutAFrontOne)
{
    const ar::PerspectiveSequence sequence(ar::makeTargetPicture(), ar_test::shortSequence());
    ar::Session session(ar_test::sequenceCamera(sequence));
    ASSERT_TRUE(session.initialize({ar::CameraDirection::Back, {dataSet}}));
    SessionKit kit(session);
    RecordingGui gui;
    VirtualBehaviour behaviour;
    ArOptionsMenu menu(kit, gui, behaviour);
    menu.Bind();
    menu.OnCameraSelected(0);
    EXPECT_FALSE(menu.frontCameraActive);
    EXPECT_EQ(menu.Page().camera->Selected(), 1);
    EXPECT_EQ(session.cameraDevice().direction(), ar::CameraDirection::Back);
    EXPECT_TRUE(session.cameraDevice().isStarted());
    EXPECT_TRUE(session.objectTracker().isActive());
    EXPECT_TRUE(session.update()) << "frames come again";

    EXPECT_TRUE(ArOptionsMenu::SetExtendedTracking(kit, true));
    EXPECT_TRUE(session.stateManager().trackable(targetName)->extendedTrackingOn());
    menu.OnDataSetSelected(1);
    EXPECT_TRUE(session.objectTracker().activeDataSets().empty()) << "no data set's path holds the second name";
    menu.OnDataSetSelected(0);
    ASSERT_EQ(session.objectTracker().activeDataSets().size(), 1u);
    EXPECT_EQ(session.objectTracker().activeDataSets()[0]->path(), dataSet);
    menu.Unbind();
}
}
}
