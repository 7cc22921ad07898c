// The script runtime started with the engine's real assembly alone, for the
// script API tests whose executables start the engine's own subsystems
// (physics, audio, animation) instead of the object-model fixture.
#pragma once

#include <vector>

#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "scripts/engine/KovexEngineAssembly.h"

inline void StartEngineAssemblyScripting()
{
    KovexEngine::RegisterKovexEngineAssembly();
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        InitializeZarvik("", "", 1, argv);
    }
    PublishObjectScripting();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    names.clear();
    names.push_back(EngineString("KovexEngine.dll"));
    manager->AwakeFromLoad(0);
}
