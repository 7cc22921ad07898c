// What a first level with bound script behaviours needs before the data
// writer runs: the engine's assembly and the test's script classes
// registered (once each), the runtime started, and the scripting manager
// opening the level's assemblies ("KovexEngine.dll" then
// "Assembly-CSharp.dll" unless told others), so the writer binds the
// behaviours and writes their stored fields.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tools/make-engine-data/EngineDataWriter.h"

inline void PrepareScriptedFirstLevel(EngineDataDescription& description, void (*registerScripts)(),
                                      const std::vector<std::string>& assemblies = {"KovexEngine.dll",
                                                                                    "Assembly-CSharp.dll"})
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
    for (const std::string& name : assemblies)
        names.push_back(EngineString(name.c_str()));
    manager->AwakeFromLoad(0);
    description.scriptAssemblies = assemblies;
}
