// What a first level with bound script behaviours needs before the data
// writer runs: the engine's assembly and the test's script classes
// registered (once each), the runtime started, and the scripting manager
// opening "KovexEngine.dll" then "Assembly-CSharp.dll", so the writer binds
// the behaviours and writes their stored fields.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tools/make-engine-data/EngineDataWriter.h"

inline void PrepareScriptedFirstLevel(EngineDataDescription& description, void (*registerScripts)())
{
    static std::set<void (*)()> registered;
    if (registered.empty())
        KovexEngine::RegisterKovexEngineAssembly();
    if (registered.insert(registerScripts).second)
        registerScripts();
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
    }
    PublishObjectScripting();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    names.clear();
    names.push_back(EngineString("KovexEngine.dll"));
    names.push_back(EngineString("Assembly-CSharp.dll"));
    manager->AwakeFromLoad(0);
    description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
}
