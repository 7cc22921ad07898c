// The small behaviours of the AR scene as the scene's assembly registers
// them: each a script behaviour with its stored fields (the engine's
// serializer reads the public ones) and the engine messages and operations
// it answers; and the rules they run: the camera fitted between two
// corners, the mirrored texture coordinates, the billboard's look point,
// the test panels' buttons and the touch panel's turn, with numbers worked
// by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarvik/Metadata.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/SceneHelpers.h"
#include "scripts/app/VideoTestPanels.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingGui.h"

namespace AppScripts::Testing
{
namespace
{
struct Registered
{
    const char* name;
    std::vector<const char*> storedFields; // public, read by the serializer
    std::vector<std::pair<const char*, int>> methods;
};

TEST(SceneBehavioursTest, TheScenesAssemblyHoldsEachBehaviourWithItsStoredFieldsAndMessages)
{
    ZarvikImage* image = RegisterAppAssembly();
    ASSERT_NE(image, nullptr);
    const Registered behaviours[] = {
        {"ViewportFitter",
         {"referenceCamera", "topLeftCorner", "bottomRightCorner", "sizeFactor"},
         {{"Start", 0}, {"Update", 0}}},
        {"ScreenFit", {"quad"}, {{"Start", 0}, {"Update", 0}}},
        {"MeshMirror", {}, {{"Start", 0}}},
        {"TextureFollower", {"videoPlayback"}, {{"Update", 0}}},
        {"PanelFadeOut", {"panel"}, {{"Update", 0}, {"ResetAlpha", 0}}},
        {"PausePanel", {"videoPlayback", "panel"}, {{"ShowPausePanel", 0}, {"HidePausePanel", 0}}},
        {"FixedRotation", {"active"}, {{"Update", 0}}},
        {"Billboard", {"viewCamera"}, {{"Start", 0}, {"Update", 0}}},
        {"VideoTestPanel", {"videoPlayback", "finished"}, {{"Start", 0}, {"OnGUI", 0}}},
        {"VideoTouchPanel", {"videoPlayback"}, {{"Start", 0}, {"Update", 0}, {"OnGUI", 0}}},
    };
    for (const Registered& behaviour : behaviours)
    {
        ZarvikClass* klass = zarvik_class_from_name(image, "", behaviour.name);
        ASSERT_NE(klass, nullptr) << behaviour.name;
        EXPECT_TRUE(zarvik_class_is_subclass_of(klass, KovexEngine::MonoBehaviour::zarvik_class, false))
            << behaviour.name;
        for (const char* name : behaviour.storedFields)
        {
            ZarvikField* field = zarvik_class_get_field_from_name(klass, name);
            ASSERT_NE(field, nullptr) << behaviour.name << "." << name;
            EXPECT_EQ(zarvik_field_get_flags(field) & 0xf, 6u) << behaviour.name << "." << name << " is public";
        }
        for (const auto& [name, arguments] : behaviour.methods)
            EXPECT_NE(zarvik_class_get_method_from_name(klass, name, arguments), nullptr)
                << behaviour.name << "." << name;
    }
    // The fitter's camera of its own is taken at start, not stored.
    ZarvikField* target =
        zarvik_class_get_field_from_name(zarvik_class_from_name(image, "", "ViewportFitter"), "targetCamera");
    ASSERT_NE(target, nullptr);
    EXPECT_NE(zarvik_field_get_flags(target) & 0xf, 6u);
}

TEST(SceneBehavioursTest, TheFittedViewportSpansTheCornersScreenPoints)
{
    // Corners at (100, 700) and (500, 100) on a 800 x 1000 screen.
    const std::optional<FittedViewport> fitted = FitViewport({100, 700, 5}, {500, 100, 5}, {800, 1000}, 2.0f);
    ASSERT_TRUE(fitted);
    EXPECT_FLOAT_EQ(fitted->rect.x, 0.125f);
    EXPECT_FLOAT_EQ(fitted->rect.y, 0.1f);
    EXPECT_FLOAT_EQ(fitted->rect.width, 0.5f);
    EXPECT_FLOAT_EQ(fitted->rect.height, 0.6f);
    EXPECT_FLOAT_EQ(fitted->orthographicSize, 1.2f) << "the size factor times the rectangle's height";
    // A screen without a size fits nothing rather than handing the camera NaN.
    EXPECT_FALSE(FitViewport({100, 700, 5}, {500, 100, 5}, {0, 0}, 2.0f));
    EXPECT_FALSE(FitViewport({100, 700, 5}, {500, 100, 5}, {800, 0}, 2.0f));
}

TEST(SceneBehavioursTest, TheMirrorAndTheBillboardsLookPoint)
{
    const std::pair<Vector2, Vector2> uvs[] = {{{0, 0}, {1, 0}}, {{0.25f, 0.75f}, {0.75f, 0.75f}}, {{1, 1}, {0, 1}}};
    for (const auto& [uv, mirrored] : uvs)
    {
        EXPECT_FLOAT_EQ(MirroredUV(uv).x, mirrored.x);
        EXPECT_FLOAT_EQ(MirroredUV(uv).y, mirrored.y);
    }
    const Vector3 look = BillboardLookPoint({3, 9, -4}, {1, 2, 5});
    EXPECT_FLOAT_EQ(look.x, 3);
    EXPECT_FLOAT_EQ(look.y, 2) << "at its own height: it turns about the vertical axis only";
    EXPECT_FLOAT_EQ(look.z, -4);
    const float moves[] = {12.5f, -4.0f};
    EXPECT_FLOAT_EQ(TurnedYaw(30.0f, moves, 2), 38.5f);
    EXPECT_FLOAT_EQ(TurnedYaw(30.0f, moves, 0), 30.0f);
}

class VideoTestPanelTest : public AppScriptsTest
{
protected:
    std::vector<std::string> Buttons() const
    {
        std::vector<std::string> buttons;
        for (const std::string& line : gui.drawn)
            if (line.rfind("button ", 0) == 0)
                buttons.push_back(line);
        return buttons;
    }
    FakeVideoScene scene;
    TargetVideoPlayback player{scene};
    RecordingGui gui;
    bool finished = false;
};

TEST_F(VideoTestPanelTest, TheButtonsCommandThePlayerAndShowWhatItReportsWhilePlaying)
{
    VideoTestPanel panel(gui, finished);
    panel.videoPlayback = &player;
    panel.Start();
    panel.OnGUI();
    // Not playing: the commands, the finished flag, the seek and the buffer.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{
                             "button (50, 50, 100, 100) 'Load'", "button (50, 200, 100, 100) 'Play'",
                             "button (50, 350, 100, 100) 'Stop'", "button (50, 500, 100, 100) 'Pause'",
                             "button (50, 650, 100, 100) 'Unload'", "button (50, 800, 100, 100) 'Finished: false'",
                             "button (200, 50, 100, 100) 'Seek'", "button (200, 650, 100, 100) '0'"}));
    // The player's end sets the flag; a load clears it.
    player.onEnd();
    EXPECT_TRUE(finished);
    gui.drawn.clear();
    gui.clicked = {"Load"};
    panel.OnGUI();
    EXPECT_FALSE(finished);
    EXPECT_EQ(player.videoPath, kTestPanelVideo);
    // While playing the position, duration and size show as well.
    player.state = VideoState::Playing;
    gui.drawn.clear();
    panel.OnGUI();
    EXPECT_EQ(Buttons().size(), 12u);
    EXPECT_EQ(Buttons()[7], "button (200, 200, 100, 100) '0'") << "the position";
    EXPECT_EQ(Buttons()[10], "button (200, 550, 100, 100) '0'") << "the height";
    gui.drawn.clear();
    gui.clicked = {"Pause"};
    panel.OnGUI();
    EXPECT_EQ(player.GetState(), VideoState::Paused);
    gui.clicked = {"Unload"};
    panel.OnGUI();
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
}

TEST_F(VideoTestPanelTest, TheTouchPanelDrawsOnlyTheFiveCommands)
{
    VideoTestPanel panel(gui, finished);
    panel.videoPlayback = &player;
    panel.OnGUI(true);
    ASSERT_EQ(Buttons().size(), 5u);
    EXPECT_EQ(Buttons()[4], "button (50, 650, 100, 100) 'Unload'");
    // Without a player it draws nothing.
    gui.drawn.clear();
    panel.videoPlayback = nullptr;
    panel.OnGUI();
    EXPECT_TRUE(Buttons().empty());
}
}
}
