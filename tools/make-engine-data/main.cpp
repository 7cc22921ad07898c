// make-engine-data FOLDER: writes the engine's data folder (the bundle's
// "Data") from the description in code.
#include <cstdio>
#include <memory>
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
#include "platform/zarvik/Zarvik.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tools/make-engine-data/ArSceneLevel.h"
#include "tools/make-engine-data/ArSceneScreenAssets.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
void RegisterWrittenManagerClasses()
{
    RegisterPhysics2DClasses();
    RegisterAudioClasses();
    RegisterInputClasses();
    RegisterFirstLevelSceneClasses();
    RegisterArSceneLevelClasses();
}

// The managed runtime with the engine assembly and the scene's, and the GUI
// module: the built-in GUI skin is a scripted object whose styles are stored
// fields, and the AR scene's behaviours carry theirs.
MonoManager* StartEngineScripting()
{
    KovexEngine::RegisterKovexEngineAssembly();
    AppScripts::RegisterAppAssembly();
    RegisterIMGUIModule();
    const char* arguments[] = {""};
    if (!InitializeZarvik("", "", 1, arguments))
        return nullptr;
    PublishObjectScripting();
    auto* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    auto& names = manager->GetAssemblyNames();
    names.clear();
    for (const std::string& name : ArSceneScriptAssemblies())
        names.push_back(EngineString(name.c_str()));
    manager->AwakeFromLoad(0);
    CreateIMGUIModule();
    return manager;
}

void StopEngineScripting(MonoManager* manager)
{
    DestroyIMGUIModule();
    if (manager != nullptr)
        DestroySingleObject(manager);
    // What the skin's styles hold natively goes with their finalisers.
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
        std::fprintf(stderr, "usage: make-engine-data FOLDER\n");
        return 2;
    }
    Thread::SetMainThreadID();
    // The 2D physics and audio settings, the input axes and the scenes'
    // render settings and the built-in font are written as the player reads
    // them; the first level is the scene the engine's window opens on, the
    // AR scene, so its objects' classes are registered too.
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterWrittenManagerClasses;
    InitializeObjectModel(hooks);
    MonoManager* scripting = StartEngineScripting();
    std::string error;
    EngineDataDescription description;
    // The player opens the engine assembly, where the skin's class lives,
    // the UI's and the scene's.
    description.scriptAssemblies = ArSceneScriptAssemblies();
    // The AR scene is the first level, the one the AR entry opens; its data
    // set lies in the streaming assets.
    description.scenes = {"Assets/Scenes/ArScene.scene"};
    // The screens' pictures live until the folder is written.
    auto screenAssets = std::make_unique<ArSceneScreenAssets>();
    if (scripting != nullptr)
        description.firstLevelScripts = ArSceneLevelObjects(kArSceneDataSet);
    description.firstLevelAssets = screenAssets->Objects();
    const bool written = scripting != nullptr && WriteEngineDataFolder(argv[1], description, error) &&
                         WriteArSceneDataSet(std::string(argv[1]) + "/Raw/" + kArSceneDataSet, error);
    if (scripting == nullptr)
        error = "could not start the managed runtime";
    screenAssets.reset();
    StopEngineScripting(scripting);
    CleanupObjectModel();
    if (!written)
    {
        std::fprintf(stderr, "make-engine-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
