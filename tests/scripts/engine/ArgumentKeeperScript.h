// A script class for the tests of engine messages whose argument the engine
// builds: its one message method keeps each argument it receives. The class
// lives in a test assembly that the scripting manager is told to load too.
#pragma once

#include <vector>

#include "Runtime/Scripting/ScriptingManager.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"

template <class Argument>
struct ArgumentKeeper : KovexEngine::MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
    static inline std::vector<Argument*> kept;
};

template <class Argument>
void ArgumentKeeper_ctor(ArgumentKeeper<Argument>*, const ZarvikMethod*)
{
}

template <class Argument>
void ArgumentKeeper_Keep(ArgumentKeeper<Argument>*, Argument* argument, const ZarvikMethod*)
{
    ArgumentKeeper<Argument>::kept.push_back(argument);
}

// The class, named className, whose method methodName keeps its argument.
template <class Argument>
ZarvikClass* ArgumentKeeperClass(const char* className, const char* methodName)
{
    static ZarvikClass* made = [&]
    {
        ZarvikClass* klass =
            zarvik::ClassDef<ArgumentKeeper<Argument>>(zarvik::register_image("Assembly-CSharp.dll"), "", className,
                                                       KovexEngine::MonoBehaviour::zarvik_class)
                .template method<&ArgumentKeeper_ctor<Argument>>(".ctor")
                .template method<&ArgumentKeeper_Keep<Argument>>(methodName)
                .done();
        MonoManager* manager = GetMonoManagerPtr();
        manager->GetAssemblyNames().push_back(EngineString("Assembly-CSharp.dll"));
        manager->AwakeFromLoad(0);
        return klass;
    }();
    return made;
}
