// The AR scene's level as make-engine-data writes it (here as the first
// level, with a data set of the test's own, its captions without a font),
// booted by the player with the scene's real assembly and the device's AR
// kit, its camera a generated sequence showing the kit's target from frame
// 10 to 99; and the level's objects and behaviours looked up by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/Session.h"
#include "platform/ar/TargetPicture.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/TargetVideoPlayback.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/Transform.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/Services.h"
#include "scripts/ui/UIObjects.h"
#include "Runtime/UI/UIRegistration.h"
#include "scripts/ui/SelectableObjects.h"
#include "platform/zarvik/StringText.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tools/make-engine-data/ArSceneLevel.h"

namespace AppScripts::Testing
{
inline void RegisterSceneAssembly()
{
    RegisterAppAssembly();
}

// A level's object by name, an inactive one too.
using KovexEngine::UI::Testing::Named;

// The managed behaviour of that class on the level's object of that name.
template <class T>
inline T* BehaviourOn(const char* name)
{
    Kovex::GameObject* object = Named(name);
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&object->GetComponentAtIndex(i)))
            if (ZarvikObject* instance = behaviour->GetInstance();
                instance != nullptr && ZarvikIsInst(instance, T::zarvik_class) != nullptr)
                return reinterpret_cast<T*>(instance);
    return nullptr;
}

// The kit's target is found in this frame (not held at its last pose).
inline bool IsTrackedNow()
{
    ar::Trackable* trackable = ar::sharedSession().stateManager().trackable(ArSceneTargetName());
    return trackable != nullptr &&
           (trackable->status() == ar::TrackingStatus::Detected || trackable->status() == ar::TrackingStatus::Tracked);
}

class ArSceneLevelTest : public BootedPlayerTest
{
protected:
    void SetUp() override
    {
        // The level's canvas is written with its classes.
        RegisterUIClasses();
        BootedPlayerTest::SetUp();
    }
    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, &RegisterSceneAssembly, ArSceneScriptAssemblies());
        ScriptedVideoPlugin::Reset();
        m_Folder = MakeTemporaryFolder("ar-level");
        ScriptedVideoPlugin::Get().resourceFolder = m_Folder;
        std::ofstream(m_Folder + "/" + kArSceneTargetVideo) << "video";
        m_DataSet = m_Folder + "/StarCards.dat";
        std::string error;
        ASSERT_TRUE(WriteArSceneDataSet(m_DataSet, error)) << error;
        setenv("VELORA_AR_CAMERA", "sequence", 1);
        // The session is the process's: it takes its camera from the setting.
        ar::sharedSession().cameraDevice().setSettings(ar::CameraSettings::fromEnvironment());
        // The level make-engine-data writes as the bundle's AR scene, here
        // the first level and with the test's data set.
        description.firstLevelScripts = ArSceneLevelObjects(m_DataSet);
        // The captions without a font: the built-in one (written once an
        // earlier start made its classes known) would make its texture
        // while the level loads, before the test's device is there.
        for (auto& entry : description.firstLevelScripts)
            if (entry.className == "Text")
                entry.storedFields = [fields = entry.storedFields](::MonoBehaviour& behaviour)
                {
                    fields(behaviour);
                    reinterpret_cast<KovexEngine::UI::TextObject*>(behaviour.GetInstance())->m_FontData->m_Font =
                        nullptr;
                };
    }
    void TearDown() override
    {
        // The canvas's buffers live on the test's device: released while
        // it is still there.
        if (Kovex::GameObject* canvas = Named("Buttons"))
            KovexEngine::Object_DestroyImmediate(
                nullptr, reinterpret_cast<KovexEngine::Object*>(GetOrCreateScriptingWrapper(canvas)), false, nullptr);
        BootedPlayerTest::TearDown();
        // The player's end destroyed the scene as an unload does: the
        // controller's behaviour heard OnDestroy and its logic went.
        EXPECT_EQ(ArSceneState::Instance, nullptr) << "the scene controller's logic outlived the player";
        ar::sharedSession().deinitialize();
        unsetenv("VELORA_AR_CAMERA");
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::string m_DataSet;
};
}
