// The AR scene's level booted by the player: the controller's buttons on
// its canvas, each a button whose click calls one of the controller's
// operations (zoom in, zoom out, screenshot, skip near the end, back to the
// application), the zoom of the target's content that they move, and the
// controller's playing and paused indicators. An executable of its own:
// the level's second start in one process would find the built-in font.
#include "tests/scripts/app/Scene/ArSceneLevelFixture.h"

namespace AppScripts::Testing
{
// The controller's buttons as the level stores them: each click event
// holds one call of the controller's operation; a click of the zoom
// buttons moves the zoom target by its step within its limits, and the
// target's content eases to it; the indicators are the controller's.
TEST_F(ArSceneLevelTest, TheButtonsCallTheControllersOperationsAndTheTargetsContentZooms)
{
    using namespace KovexEngine;
    PlayerLoop(false, true, nullptr);
    auto* controller = BehaviourOn<ArSceneStateObject>("Controller");
    ASSERT_NE(controller, nullptr);
    const std::pair<const char*, const char*> buttons[] = {{"ZoomInButton", "ZoomIn"},
                                                           {"ZoomOutButton", "ZoomOut"},
                                                           {"ScreenshotButton", "SaveScreenshot"},
                                                           {"SkipButton", "SkipToNearEnd"},
                                                           {"BackButton", "BackToApp"}};
    for (const auto& [object, operation] : buttons)
    {
        auto* button = BehaviourOn<UI::ButtonObject>(object);
        ASSERT_NE(button, nullptr) << object;
        ZarvikArray* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
        ASSERT_NE(calls, nullptr);
        ASSERT_GE(zarvik_array_length32(calls), 1);
        PersistentCall* call = zarvik::ArrayAt<PersistentCall*>(calls, 0);
        ASSERT_NE(call, nullptr) << object;
        EXPECT_EQ(call->m_Target, static_cast<KovexEngine::Object*>(controller)) << object;
        EXPECT_EQ(zarvik::Utf8Of(call->m_MethodName), operation) << object;
    }
    EXPECT_EQ(controller->playingIndicator,
              reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(Named("PlayingIndicator"))));
    EXPECT_EQ(controller->pausedIndicator,
              reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(Named("PausedIndicator"))));
    // Nothing plays yet: both indicators are off.
    EXPECT_FALSE(Named("PlayingIndicator")->IsActive());
    EXPECT_FALSE(Named("PausedIndicator")->IsActive());

    auto click = [](const char* object)
    { ScriptEvent_Invoke(BehaviourOn<UI::ButtonObject>(object)->m_OnClick, nullptr); };
    TargetZoom::targetScale = 1.0f;
    click("ZoomInButton");
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 1.15f);
    for (int i = 0; i < 12; ++i)
        click("ZoomInButton");
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 2.5f) << "held at the largest zoom";
    click("ZoomOutButton");
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 2.35f);
    // The target's content eases to the zoom: from 1 by 10 x the frame's
    // time of the way.
    ASSERT_NE(BehaviourOn<TargetZoomObject>("StarCard"), nullptr);
    m_Clock->advance(1.0 / 30.0);
    PlayerLoop(false, true, nullptr);
    const float eased = 1.0f + (2.35f - 1.0f) * std::min(1.0f, 10.0f * Time_get_deltaTime(nullptr, nullptr));
    const Vector3 scale =
        Transform_get_localScale(Component_get_transform(BehaviourOn<TargetZoomObject>("StarCard"), nullptr), nullptr);
    EXPECT_GT(scale.x, 1.0f);
    EXPECT_NEAR(scale.x, eased, 1e-4f);
    EXPECT_NEAR(scale.z, eased, 1e-4f);
    ScriptedVideoPlugin& bridge = ScriptedVideoPlugin::Get();
    click("BackButton");
    EXPECT_EQ(bridge.hideWindowCalls, 1) << "the back button returns to the application";
    TargetZoom::targetScale = 1.0f;
}
}
