// KovexEngine.Behaviour and KovexEngine.MonoBehaviour: the enabled state,
// delayed invocation by name and coroutines, all forwarded to the native
// behaviour (Behaviour.bindings, MonoBehaviour.bindings). Every script
// component's class derives from MonoBehaviour.
#pragma once

#include "scripts/engine/Component.h"

namespace KovexEngine
{
struct Behaviour : Component
{
    static inline ZarvikClass* zarvik_class;
};

struct MonoBehaviour : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.Coroutine: the engine's coroutine record in its first field.
struct Coroutine : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/engine/Behaviour.bindings.h"
#include "scripts/engine/MonoBehaviour.bindings.h"

namespace KovexEngine
{
void DeclareBehaviours(ZarvikImage* image);
void RegisterCoroutineMembers();
}
