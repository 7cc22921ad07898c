// The AR scene's small behaviours in a level the data writer makes, booted
// by the player with the scene's assembly: their stored fields load from
// the file and their per-frame rules reach the engine. A fixed rotation
// turns its object to (0, 180, 180); a billboard beside the main camera
// faces it about the vertical axis; a camera fitted between two corners
// placed symmetrically before the main camera gets a viewport centred on
// the screen and twice its height as orthographic size; a panel's canvas
// group fades by twice the frame's time of the way each frame and its
// object is deactivated once nearly transparent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UIRegistration.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/SceneBehaviours.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Services.h"
#include "scripts/engine/Transform.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace AppScripts::Testing
{
namespace
{
using Entry = EngineDataDescription::ScriptedObject;

using KovexEngine::UI::Testing::Named;

template <class T>
T* Wrapper(::Object* object)
{
    return object != nullptr ? reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object)) : nullptr;
}

KovexEngine::Transform* TransformOf(const char* name)
{
    Kovex::GameObject* object = Named(name);
    return object != nullptr ? Wrapper<KovexEngine::Transform>(object->GetTransform()) : nullptr;
}

Entry Placed(const char* name, Vector3f position, std::vector<std::string> components = {}, const char* className = "")
{
    Entry entry;
    entry.name = name;
    entry.className = className;
    entry.assembly = "Assembly-CSharp.dll";
    entry.components = std::move(components);
    entry.componentFields = [position](Kovex::GameObject& gameObject)
    { static_cast<::Transform*>(gameObject.GetTransform())->SetPosition(position); };
    return entry;
}

// A phone's screen of 750 x 1334 pixels.
class PhoneScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 750; }
    int GetHeight() const override { return 1334; }
};

class SceneBehavioursLevelTest : public BootedPlayerTest
{
protected:
    void SetUp() override
    {
        SetScreenManagerMaker([]() -> ScreenManager* { return new PhoneScreen(); });
        // The level's cameras and the panel's canvas group.
        RegisterFirstLevelSceneClasses();
        RegisterUIClasses();
        BootedPlayerTest::SetUp();
    }
    void TearDown() override
    {
        BootedPlayerTest::TearDown();
        SetScreenManagerMaker(nullptr);
    }
    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, []() { RegisterAppAssembly(); });
        Entry camera = Placed("MainCamera", Vector3f(0, 0, 0), {"Camera"});
        auto place = camera.componentFields;
        camera.componentFields = [place](Kovex::GameObject& gameObject)
        {
            place(gameObject);
            constexpr uint16_t kMainCameraTag = 5;
            gameObject.SetTag(kMainCameraTag);
        };
        Entry fitted = Placed("Fitted", Vector3f(0, 0, 0), {"Camera"}, "ViewportFitter");
        fitted.storedFields = [](::MonoBehaviour& behaviour)
        {
            auto* stored = reinterpret_cast<ViewportFitterObject*>(behaviour.GetInstance());
            stored->topLeftCorner = TransformOf("TopLeft");
            stored->bottomRightCorner = TransformOf("BottomRight");
            stored->sizeFactor = 2.0f;
        };
        Entry spinner = Placed("Spinner", Vector3f(0, 0, 5), {}, "FixedRotation");
        spinner.storedFields = [](::MonoBehaviour&) {};
        Entry board = Placed("Board", Vector3f(3, 2, 0), {}, "Billboard");
        board.storedFields = [](::MonoBehaviour&) {};
        Entry panel = Placed("Panel", Vector3f(0, 0, 0), {"CanvasGroup"}, "PanelFadeOut");
        panel.storedFields = [](::MonoBehaviour& behaviour)
        {
            reinterpret_cast<PanelFadeOutObject*>(behaviour.GetInstance())->panel = Wrapper<KovexEngine::CanvasGroup>(
                behaviour.GetGameObject().QueryComponentExactClassID(::UI::CanvasGroup::kClassID));
        };
        description.firstLevelScripts = {camera,
                                         Placed("TopLeft", Vector3f(-1, 1, 5)),
                                         Placed("BottomRight", Vector3f(1, -1, 5)),
                                         fitted,
                                         spinner,
                                         board,
                                         panel};
    }
};

TEST_F(SceneBehavioursLevelTest, TheBehavioursRulesReachTheEngineEveryFrame)
{
    using namespace KovexEngine;
    PlayerLoop(false, true, nullptr);
    m_Clock->advance(1.0 / 30.0);
    PlayerLoop(false, true, nullptr);
    const float dt = Time_get_deltaTime(nullptr, nullptr);
    ASSERT_GT(dt, 0.0f);

    // (0, 180, 180): facing back along z, upside down.
    KovexEngine::Transform* spinner = TransformOf("Spinner");
    ASSERT_NE(spinner, nullptr);
    const Vector3 forward = Transform_get_forward(spinner, nullptr);
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f);
    const Vector3 up = Transform_TransformDirection(spinner, {0, 1, 0}, nullptr);
    EXPECT_NEAR(up.y, -1.0f, 1e-4f);

    // The billboard at (3, 2, 0) faces the camera at the origin at its own
    // height: along -x, level.
    const Vector3 facing = Transform_get_forward(TransformOf("Board"), nullptr);
    EXPECT_NEAR(facing.x, -1.0f, 1e-4f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-4f);

    // Corners symmetric about the main camera's axis: a viewport centred on
    // the screen, its orthographic size twice its height.
    Kovex::GameObject* fittedObject = Named("Fitted");
    ASSERT_NE(fittedObject, nullptr);
    auto* fitted = Wrapper<KovexEngine::Camera>(fittedObject->QueryComponentExactClassID(::Camera::kClassID));
    const KovexEngine::Rect rect = Camera_get_rect(fitted, nullptr);
    EXPECT_GT(rect.width, 0.0f);
    EXPECT_GT(rect.height, 0.0f);
    EXPECT_LT(rect.width, 1.0f);
    EXPECT_NEAR(rect.x + rect.width / 2, 0.5f, 1e-3f);
    EXPECT_NEAR(rect.y + rect.height / 2, 0.5f, 1e-3f);
    EXPECT_NEAR(Camera_get_orthographicSize(fitted, nullptr), 2.0f * rect.height, 1e-4f);

    // The panel: two frames of fading so far.
    Kovex::GameObject* panelObject = Named("Panel");
    ASSERT_NE(panelObject, nullptr);
    auto* group =
        Wrapper<KovexEngine::CanvasGroup>(panelObject->QueryComponentExactClassID(::UI::CanvasGroup::kClassID));
    const float before = CanvasGroup_get_alpha(group, nullptr);
    EXPECT_LT(before, 1.0f);
    m_Clock->advance(1.0 / 30.0);
    PlayerLoop(false, true, nullptr);
    const float step = std::min(1.0f, 2.0f * Time_get_deltaTime(nullptr, nullptr));
    EXPECT_NEAR(CanvasGroup_get_alpha(group, nullptr), before * (1.0f - step), 1e-5f);
    for (int frame = 0; frame < 120 && panelObject->IsActive(); ++frame)
    {
        m_Clock->advance(1.0 / 30.0);
        PlayerLoop(false, true, nullptr);
    }
    EXPECT_FALSE(panelObject->IsActive()) << "deactivated once nearly transparent";
    EXPECT_LT(CanvasGroup_get_alpha(group, nullptr), 0.1f);
}
}
}
