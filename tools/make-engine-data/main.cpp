// make-engine-data FOLDER: writes the engine's data folder (the bundle's
// "Data") from the description in code.
#include <cstdio>
#include <string>

#include "Runtime/Audio/AudioRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Physics/Physics2D/Physics2DRegistration.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Text/TextRegistration.h"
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
    RegisterTextClasses();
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
    // them; the first level is the scene the engine's window opens on
    // (camera, light, lit cube over a floor with a baked lightmap), so its
    // objects' classes are registered too.
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterWrittenManagerClasses;
    InitializeObjectModel(hooks);
    std::string error;
    EngineDataDescription description;
    description.firstLevelScene = true;
    description.bakedFloorLightmap = true;
    const bool written = WriteEngineDataFolder(argv[1], description, error);
    CleanupObjectModel();
    if (!written)
    {
        std::fprintf(stderr, "make-engine-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
