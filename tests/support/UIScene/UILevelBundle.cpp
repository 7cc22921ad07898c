/*
 * Starts as much of the engine as is needed to write one level's data folder, then takes it down
 * again. WriteUILevelBundle goes from the object model to the managed runtime, the level's objects
 * and the writer, and then stops scripting before the object model. A null manager from
 * StartScripting skips the writing, but the teardown runs either way. A failed start and a failed
 * write both end in one message and exit code 1.
 */
#include "tests/support/UIScene/UILevelBundle.h"

#include <cstdio>
#include <string>
#include <vector>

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
MonoManager* StartScripting(const std::vector<std::string>& assemblies)
{
    // Both assemblies are registered before the runtime is started below.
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
    // Drops any names the new manager has, so that it wakes with just the caller's assemblies; the
    // list has to be complete before AwakeFromLoad.
    names.clear();
    for (const std::string& name : assemblies)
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
    // One collection may not be enough: an object with a finalizer is freed only after that has
    // run, and may have kept others alive until then.
    for (int i = 0; i < 3; ++i)
    {
        zarvik_gc_collect();
        zarvik_gc_wait_for_pending_finalizers(2000);
    }
}
}

int WriteUILevelBundle(int argc, char** argv, const UILevelBundle& bundle)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", bundle.program);
        return 2;
    }
    Thread::SetMainThreadID();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterWrittenClasses;
    InitializeObjectModel(hooks);
    MonoManager* scripting = StartScripting(bundle.assemblies);
    // Stands for a failed start; the writer is given the string for a reason of its own.
    std::string error = "could not start the managed runtime";
    EngineDataDescription description;
    description.scriptAssemblies = bundle.assemblies;
    description.scenes = {bundle.scene};
    bool written = false;
    if (scripting != nullptr)
    {
        // Asked for only with the runtime up. The function must be set, as calling an empty
        // std::function throws.
        description.firstLevelScripts = bundle.objects();
        written = WriteEngineDataFolder(argv[1], description, error);
    }
    StopScripting(scripting);
    CleanupObjectModel();
    if (!written)
    {
        std::fprintf(stderr, "%s: %s\n", bundle.program, error.c_str());
        return 1;
    }
    return 0;
}
