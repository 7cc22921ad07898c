// make-canvas-button-bundle FOLDER: writes an engine data folder whose first
// level is the canvas-button level, through the same writer as the
// program's own bundle, for the tests that run make run's program on it.
#include <cstdio>
#include <string>

#include "Runtime/Audio/AudioRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Physics/Physics2D/Physics2DRegistration.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/support/UIScene/CanvasButtonLevel.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
// The managers the program's own data holds, and the canvas classes.
void RegisterWrittenClasses()
{
    RegisterPhysics2DClasses();
    RegisterAudioClasses();
    RegisterInputClasses();
    RegisterFirstLevelSceneClasses();
    RegisterTextClasses();
    RegisterUIClasses();
}

// The managed runtime with the engine's and the UI's assemblies, and the
// GUI module, whose built-in skin the built-in file holds.
MonoManager* StartScripting()
{
    KovexEngine::RegisterKovexEngineAssembly();
    KovexEngine::UI::RegisterUIAssembly();
    RegisterIMGUIModule();
    const char* arguments[] = {""};
    if (!InitializeZarvik("", "", 1, arguments))
        return nullptr;
    PublishObjectScripting();
    auto* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    names.clear();
    for (const std::string& name : CanvasButtonLevel::ScriptAssemblies())
        names.push_back(EngineString(name.c_str()));
    manager->AwakeFromLoad(0);
    CreateIMGUIModule();
    return manager;
}

void StopScripting(MonoManager* manager)
{
    DestroyIMGUIModule();
    if (manager != nullptr)
        DestroySingleObject(manager);
    for (int i = 0; i < 3; ++i)
    {
        zarvik_gc_collect();
        zarvik_gc_wait_for_pending_finalizers(2000);
    }
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-canvas-button-bundle FOLDER\n");
        return 2;
    }
    Thread::SetMainThreadID();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterWrittenClasses;
    InitializeObjectModel(hooks);
    MonoManager* scripting = StartScripting();
    std::string error = "could not start the managed runtime";
    EngineDataDescription description;
    description.scriptAssemblies = CanvasButtonLevel::ScriptAssemblies();
    description.scenes = {"Assets/Scenes/CanvasButton.scene"};
    bool written = false;
    if (scripting != nullptr)
    {
        description.firstLevelScripts = CanvasButtonLevel::Objects();
        written = WriteEngineDataFolder(argv[1], description, error);
    }
    StopScripting(scripting);
    CleanupObjectModel();
    if (!written)
    {
        std::fprintf(stderr, "make-canvas-button-bundle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
